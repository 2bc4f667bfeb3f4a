// The image reader the tests use to look at screenshots (one definition for the test binary).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
