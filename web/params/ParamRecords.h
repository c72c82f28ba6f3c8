#pragma once
// The records of the fetches that read two figures from one answer (script-visible type names).
#include <cstdint>

struct TCYData {
    int64_t CY = 0;
    int32_t Rank = 0;
};

struct TYahooData {
    int64_t Index = 0;
    int64_t Back = 0;
};

struct TRamblerData {
    int64_t Sites = 0;
    int64_t Documents = 0;
};

struct TRamblerTop100Data {
    int64_t Sites = 0;
    int64_t Resourses = 0;
};

struct TAportDirData {
    int64_t Sites = 0;
    int64_t Documents = 0;
};
