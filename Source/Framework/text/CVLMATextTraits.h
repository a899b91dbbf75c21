#pragma once
// The application's style table: its own rows first, then the framework's.

#include "CAppTextTraits.h"

class CVLMATextTraits : public CAppTextTraits {
public:
    CAppTextTraits* CreateCAppTextTraitsByID(std::int32_t inStyleID) const override;
};
