/*
 * Gives the scripts GL's blend factor of one as an int.
 */
#include "mflib/MFGLConst.h"

#include <GLES2/gl2.h>

int MFGLConst::glOne() {
    return GL_ONE;
}
