#pragma once
// Binds table members made by the item table writers to the game's table
// globals for one test, and empties the globals again at its end.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"

namespace item_tests {

class BoundTables {
public:
    BoundTables() = default;
    BoundTables(const BoundTables&) = delete;
    BoundTables& operator=(const BoundTables&) = delete;
    ~BoundTables() {
        g_ItemDat.mClear();
        g_HabitDat.mClear();
        g_ShipPartsData.mClear();
        g_ShipPartsSkillData.mClear();
    }

    // The member's bytes stay with this object as long as the table uses them.
    template <class Table>
    void bind(Table* table, std::vector<uint8_t> member, const char* name) {
        mMembers.push_back(std::move(member));
        std::vector<uint8_t>& bytes = mMembers.back();
        ASSERT_TRUE(gBindDataBase(table, bytes.data(), bytes.size(), name));
    }

private:
    std::vector<std::vector<uint8_t>> mMembers;
};

}  // namespace item_tests
