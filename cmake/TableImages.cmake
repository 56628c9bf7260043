# The table's card, chip and panel atlas, drawn by the generator at build time into the demo
# assets, where the host and the tests load it from.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TABLE_IMAGES_DIR ${CMAKE_SOURCE_DIR}/assets/generated)
add_custom_command(
  OUTPUT ${TABLE_IMAGES_DIR}/table_atlas.png ${TABLE_IMAGES_DIR}/table_atlas.plist
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make-table-images --out ${TABLE_IMAGES_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make-table-images
  COMMENT "make-table-images: the table's atlas")
add_custom_target(table_images ALL DEPENDS ${TABLE_IMAGES_DIR}/table_atlas.png ${TABLE_IMAGES_DIR}/table_atlas.plist)
