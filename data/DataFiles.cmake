# The pictures and sounds the game reads, named once for every place that needs the list:
# the copies beside the built program, the install rules and the package, the scripts
# (through the list written beside the program) and the tests (through a header).
#   faces:       the six die faces, which the game cannot start without;
#   large faces: the same faces at twice the size, for screens of more than one device
#                pixel a point; the game does without them;
#   cues:        the two sounds.
set(QUINTARO_FACE_FILES face1.bmp face2.bmp face3.bmp face4.bmp face5.bmp face6.bmp)
set(QUINTARO_LARGE_FACE_FILES face1@2x.bmp face2@2x.bmp face3@2x.bmp face4@2x.bmp
    face5@2x.bmp face6@2x.bmp)
set(QUINTARO_CUE_FILES dice.wav ding.wav)
set(QUINTARO_DATA_FILES ${QUINTARO_FACE_FILES} ${QUINTARO_LARGE_FACE_FILES} ${QUINTARO_CUE_FILES})
