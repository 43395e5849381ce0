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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "barcode designer: design, save and print linear barcodes")
# The summary is the synopsis line; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${ZIMBREL_TITLE} draws one linear barcode at a time and redraws it as you type:
Code 39, Code 128 in code set A, B or C, Interleaved 2 of 5, Codabar, EAN-8,
EAN-13, UPC-A and UPC-E, with check characters and EAN/UPC add-ons. Symbols
are saved as BMP, PNG, SVG or PDF files, copied to the clipboard or printed
at a position in millimetres; the status line tells how the symbol scans.
.
zimbrel-cli draws the same symbols from scripts as BMP, PNG, SVG or PDF files,
one at a time or a batch per list, and can read back what it wrote.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZIMBREL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, poppler-utils, libcups2")
# The label template collection: its sheets by brand and part number for --layout.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "glabels-data")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories made for the package get the usual permissions whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
