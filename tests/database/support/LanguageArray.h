// Test support shared by the query tests: a language array of one kind,
// freed at the end, and its elements as texts or numbers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"

namespace ovak::enginetest {

struct Array {
    explicit Array(uint8_t inKind)
    {
        std::memset(&fCell, 0, sizeof fCell);
        fCell.fKind = CV_Undefined;
        EXPECT_EQ(ResizeArrayCV(&fCell, inKind, 0, 0, false), kCV_OK);
    }
    ~Array() { effcv(&fCell); }
    int32_t Count() const { return cv_ArrayCount(fCell); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (int i = 1; i <= Count(); ++i) {
            VString s;
            EXPECT_EQ(GetStringFromArray(&fCell, i, s), kCV_OK);
            out.push_back(s.ToStdString());
        }
        return out;
    }
    std::vector<double> Numbers() const
    {
        std::vector<double> out;
        for (int i = 1; i <= Count(); ++i)
            out.push_back(GetRealFromArray(fCell, i));
        return out;
    }
    champvar_template<256> fCell;
};

}   // namespace ovak::enginetest
