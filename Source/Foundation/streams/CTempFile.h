#pragma once
// CTempFile: a CFile on a file that its creator has just made, deleted from
// the disk when the object goes away (undo data, overview caches, edit
// files). The last Release closes its forks first; a temporary file that is
// still open when destroyed stays on the disk.

#include "CFile.h"

class CTempFile : public CFile {
public:
    explicit CTempFile(const FSRef* inFileRef);
    explicit CTempFile(const FSRef& inFileRef);
    ~CTempFile() override;

protected:
    void ReleaseSelf() override;
};
