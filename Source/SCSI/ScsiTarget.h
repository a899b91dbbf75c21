#pragma once
// A SCSI target that answers commands in the process: the simulated devices
// of tests. Installed with CSCSI::SetSimulatedTarget, it stands behind every
// address and takes each command as its sg_io_hdr, filling status, sense and
// residual count as the kernel would.

#include <scsi/sg.h>

class ScsiTarget {
public:
    virtual ~ScsiTarget() = default;
    // False: no device answers at this H:C:T:L.
    virtual bool IsPresent(int inHost, int inTarget, int inLun) const = 0;
    virtual void Execute(sg_io_hdr_t* ioHdr) = 0;
};
