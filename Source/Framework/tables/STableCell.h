#pragma once
// The address of a table cell: row, then column, both numbered from 1; 0
// means no row or no column.

#include <cstdint>

struct STableCell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    friend bool operator==(const STableCell&, const STableCell&) = default;
};
