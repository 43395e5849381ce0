# Wraps CMake. `make run` installs, builds and starts the program; `make test` installs,
# builds and runs every test.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: all build run test bench deps-run deps-test clean

all: build

deps-run:
	bash scripts/install-deps.sh run

deps-test:
	bash scripts/install-deps.sh test

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

run: deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)
	bash scripts/run.sh $(BUILD)

test: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DZIMBREL_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# Benchmarks: our rendering against libzint in one run, then the batch comparison.
bench:
	bash scripts/install-deps.sh bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DZIMBREL_BENCH=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD)-bench -j$(JOBS) --target zimbrel_bench
	$(BUILD)-bench/bin/zimbrel_bench --benchmark_min_time=0.2

clean:
	rm -rf $(BUILD)
