#include "editor/TarquellLookAndFeel.h"

#include <gtest/gtest.h>
