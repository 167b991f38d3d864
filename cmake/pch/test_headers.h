// The test binaries' shared precompiled header: the libraries' one plus
// GoogleTest and GoogleMock.
#include "library_headers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
