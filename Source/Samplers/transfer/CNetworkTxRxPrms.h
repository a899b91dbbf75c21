#pragma once
// CNetworkTxRxPrms: the base of the records that carry the choices of one
// sampler transfer; a record's SaveDefaultValues makes its values the next
// record's initial values.

class CNetworkTxRxPrms {
public:
    virtual ~CNetworkTxRxPrms() = default;
    virtual void SaveDefaultValues() {}
};
