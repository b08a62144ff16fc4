// <windows.h> as the Windows files take it: without its rarely used parts and
// without the min and max macros, which break std::min and std::max. Included by
// _windows.cpp files only, never by a header the other layers see.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
