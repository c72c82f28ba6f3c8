// Precompiled once per build for the QtCore test programs: the core set and GoogleTest.
#pragma once

#include "cmake/pch/core.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
