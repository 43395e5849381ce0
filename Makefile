# Wraps CMake. `make run` installs, builds and starts the program; `make test` installs,
# builds and runs every test; `make package` builds the Debian package.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: all build run test test-asan package fuzz bench deps-run deps-test clean

all: build

deps-run:
	bash scripts/install-deps.sh run

deps-test:
	bash scripts/install-deps.sh test

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

# Running needs no test framework: the tests are left out of this configuration.
run: deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS) --target zimbrel zimbrel-cli
	bash scripts/run.sh $(BUILD)

test: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DZIMBREL_WERROR=ON -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The Debian package $(BUILD)/zimbrel_<version>_<arch>.deb, for `apt install ./$(BUILD)/zimbrel_*.deb`.
# Like `make run`, it needs no test framework.
package:
	bash scripts/install-deps.sh package
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && cpack -G DEB

# Every test again with AddressSanitizer and UndefinedBehaviorSanitizer; any finding fails.
# The package checks are left out: they test packaging, not code, and a package of
# sanitizer-built programs is no package. So are the installed library's: the system's
# compiler and Python use it, not sanitizer-built programs.
SAN_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
test-asan: deps-test
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIMBREL_WERROR=ON \
	  -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SAN_FLAGS)" $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(BUILD)-asan --output-on-failure -j$(JOBS) -LE 'package|install'

# libFuzzer targets built with clang; FUZZ_SECONDS per target (default 60).
FUZZ_SECONDS ?= 60
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g
fuzz:
	bash scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZIMBREL_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" $(CMAKE_FLAGS)
	cmake --build $(BUILD)-fuzz -j$(JOBS)
	bash scripts/run-fuzz.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# Benchmarks: our rendering against libzint in one run, then the batch and labels comparisons.
bench:
	bash scripts/install-deps.sh bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DZIMBREL_BENCH=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD)-bench -j$(JOBS) --target zimbrel_bench zimbrel_pairs
	cmake --build $(BUILD)-bench -j$(JOBS) --target zimbrel-cli
	cmake --build $(BUILD)-bench -j$(JOBS) --target zimbrel_shared zimbrel_python
	$(BUILD)-bench/bin/zimbrel_bench --benchmark_min_time=0.2 --benchmark_repetitions=3 \
	  --benchmark_report_aggregates_only=true --benchmark_out=$(BUILD)-bench/bench.json --benchmark_out_format=json
	python3 bench/ratios.py $(BUILD)-bench/bench.json
	$(BUILD)-bench/bin/zimbrel_pairs
	python3 bench/batch_pairs.py --build $(BUILD)-bench
	bash bench/batch.sh $(BUILD)-bench
	bash bench/designs.sh $(BUILD)-bench
	bash bench/labels.sh $(BUILD)-bench
	bash bench/zpl.sh $(BUILD)-bench
	bash bench/library.sh $(BUILD)-bench

clean:
	rm -rf $(BUILD)
