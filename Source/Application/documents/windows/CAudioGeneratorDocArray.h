#pragma once
// The documents of a drag from the open-documents drawer, in table order.
// The documents are not owned.

#include <vector>

class CAudioGeneratorDoc;

class CAudioGeneratorDocArray : public std::vector<CAudioGeneratorDoc*> {};
