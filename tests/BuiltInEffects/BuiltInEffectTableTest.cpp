// The table of built-in effects: IDs without an effect fail like unknown IDs.
#include <gtest/gtest.h>

#include "CAudioEffect.h"
#include "CBuiltInEffectTable.h"

TEST(BuiltInEffectTable, IDsWithoutAnEffectFailAndCreateNothing)
{
    for (std::int32_t id : {-1, 0, 6, 8, 10, 11, 15, 20, 21, 36, 37, 38, 39, 1000}) {
        CAudioEffect* effect = reinterpret_cast<CAudioEffect*>(&id);
        EXPECT_EQ(CBuiltInEffectTable::Create(id, 44100, &effect), kStatusUnknownBuiltInEffect) << id;
        EXPECT_EQ(effect, nullptr) << id;
        EXPECT_FALSE(CBuiltInEffectTable::IsRegistered(id)) << id;
    }
    EXPECT_EQ(CBuiltInEffectTable::Create(7, 44100, nullptr), kStatusNilPointer);
}
