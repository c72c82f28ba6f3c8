// Precompiled once per build for the window test programs: the window set and GoogleTest.
#pragma once

#include "cmake/pch/gui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
