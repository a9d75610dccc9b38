# cmake -DSOURCE=dir -DDEST=dir -P CopyIfPresent.cmake
# Copies a folder's content when the folder exists; the destination is made either way.
# A "src" folder holds the sources the installed files are made from and stays behind.
file(MAKE_DIRECTORY "${DEST}")
if(EXISTS "${SOURCE}")
  file(COPY "${SOURCE}/" DESTINATION "${DEST}" PATTERN "src" EXCLUDE)
endif()
