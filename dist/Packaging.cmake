# `make package`: a Debian package of what `cmake --install` puts in place, written as
# <build>/zimbrel_<version>_<arch>.deb. Depends come from the binaries' libraries
# (dpkg-shlibdeps) plus what the programs use at run time without linking it: the fonts that
# stand in for the default "Times New Roman" and the form's face, and pdftoppm, with which
# --verify reads back a PDF, and libcups2, opened when printing.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zimbrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${ZIMBREL_MAKER})
set(CPACK_PACKAGE_CONTACT ${ZIMBREL_MAINTAINER})
# Each package's synopsis is the first line of its description below.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
# One package per install component: the program's (the components without a name), the
# library, its development files and the Python module. Each description's first line is its
# synopsis.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENTS_ALL Unspecified library development python)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME zimbrel)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "barcode designer: design, save and print linear barcodes
${ZIMBREL_TITLE} draws one linear barcode at a time and redraws it as you type:
Code 39, Code 128 in code set A, B or C, Interleaved 2 of 5, Codabar, EAN-8,
EAN-13, UPC-A and UPC-E, with check characters and EAN/UPC add-ons. Symbols
are saved as BMP, PNG, SVG or PDF files, copied to the clipboard or printed
at a position in millimetres; the status line tells how the symbol scans.
.
zimbrel-cli draws the same symbols from scripts as BMP, PNG, SVG or PDF files,
one at a time or a batch per list, and can read back what it wrote.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZIMBREL_MAINTAINER})
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS "fonts-liberation, poppler-utils, libcups2")
# The label template collection: its sheets by brand and part number for --layout.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SUGGESTS "glabels-data")

# libzimbrel0: the shared library, with the shlibs file other packages' Depends come from. It
# draws text with the same fonts as the program.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libzimbrel${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The library cache follows through dpkg's ldconfig trigger; CPack would otherwise call
# ldconfig from maintainer scripts of its own.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/libzimbrel/triggers
    ${CMAKE_CURRENT_LIST_DIR}/libzimbrel/postinst ${CMAKE_CURRENT_LIST_DIR}/libzimbrel/postrm)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "linear barcode library: symbols drawn in memory
libzimbrel draws the linear barcodes of zimbrel-cli (Code 39, Code 128,
GS1-128, ITF-14, Interleaved 2 of 5, Codabar, EAN and UPC with add-ons) into
memory as PNG, BMP, SVG, PDF or ZPL, with the command line's options, from C
or C++.")
# libzimbrel-dev: headers, the CMake package and the pkg-config file.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzimbrel-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "linear barcode library: development files
The headers of libzimbrel's C API and of its barcode component for C++, with
a CMake package (find_package(Zimbrel), target Zimbrel::zimbrel) and a
pkg-config file (zimbrel).")
# python3-zimbrel: the module, for the python3 it was built against. The library it links is
# found in the build tree: its Depends comes from the component's dependency.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zimbrel)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DEPENDS library)
string(REGEX MATCH "^[0-9]+" zimbrel_python_major "${ZIMBREL_PYTHON_VERSION}")
string(REGEX REPLACE "^[0-9]+\\.([0-9]+)$" "\\1" zimbrel_python_minor "${ZIMBREL_PYTHON_VERSION}")
math(EXPR zimbrel_python_next "${zimbrel_python_minor} + 1")
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${ZIMBREL_PYTHON_VERSION}~), python3 (<< ${zimbrel_python_major}.${zimbrel_python_next})")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/libzimbrel)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "linear barcodes for Python
The module zimbrel draws zimbrel-cli's linear barcode symbols as PNG, BMP,
SVG, PDF or ZPL bytes: render(style, data, **options) with the command line's
options as keyword arguments, and a Barcode object that shows itself in
notebooks.")

# Each package carries the copyright and the changelog under its own name.
foreach(zimbrel_doc_component library development python)
  string(TOUPPER ${zimbrel_doc_component} zimbrel_doc_upper)
  install(FILES ${PROJECT_BINARY_DIR}/dist/copyright ${PROJECT_BINARY_DIR}/dist/gz/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${zimbrel_doc_upper}_PACKAGE_NAME}
          COMPONENT ${zimbrel_doc_component})
endforeach()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories made for the package get the usual permissions whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
