// Feeds arbitrary bytes as the replies of an SMDI sampler and of an Akai
// sampler behind the SCSI transport: every reply is taken from the input
// (with its own short transfers and statuses), while the SMDI sampler asks
// for a sample header and the Akai sampler for its sample count and a
// delete. Announced lengths
// beyond the reply buffer must be refused, never copied; nothing may crash.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CAkaiSampler.h"
#include "CAudioFilePrms.h"
#include "CMidiAkaiMsg.h"
#include "CSCSI.h"
#include "CSMDIMessage.h"
#include "CSMDISampler.h"
#include "ScsiTarget.h"
#include "Ticks.h"

namespace {

std::uint32_t sTicks = 0;
std::uint32_t Now() { return sTicks; }
void Advance(std::uint32_t inTicks) { sTicks += inTicks; }

class FuzzTarget : public ScsiTarget {
public:
    FuzzTarget(const std::uint8_t* inData, std::size_t inSize) : mData(inData), mSize(inSize) {}
    bool IsPresent(int, int, int) const override { return true; }
    void Execute(sg_io_hdr_t* ioHdr) override
    {
        ioHdr->status = 0;
        ioHdr->resid = 0;
        switch (ioHdr->cmdp[0]) {
        case 0x0C: // Akai: a message sent (raw data prepares nothing)
            if ((ioHdr->cmdp[5] & 0x80) != 0)
                return;
            [[fallthrough]];
        case 0x0A: {
            // Each message sent prepares the next reply: a control byte
            // (bit 7: CHECK CONDITION on reading it; bits 0 to 6: length / 2) and its bytes.
            mReply = nullptr;
            mReplySize = 0;
            mReplyAt = 0;
            if (mAt >= mSize)
                return;
            const std::uint8_t control = mData[mAt++];
            mCheck = (control & 0x80) != 0;
            mReplySize = std::min<std::size_t>(static_cast<std::size_t>(control & 0x7F) * 2, mSize - mAt);
            mReply = mData + mAt;
            mReplyAt = 0;
            mAt += mReplySize;
            return;
        }
        case 0x0D: { // Akai: the reply bytes waiting, in pieces of at most 100
            const std::size_t waiting = std::min<std::size_t>(mReplySize - mReplyAt, 100);
            auto* count = static_cast<std::uint8_t*>(ioHdr->dxferp);
            count[0] = 0;
            count[1] = static_cast<std::uint8_t>(waiting >> 8);
            count[2] = static_cast<std::uint8_t>(waiting);
            return;
        }
        case 0x0E: {
            const std::size_t n = std::min<std::size_t>(ioHdr->dxfer_len, mReplySize - mReplyAt);
            if (n > 0)
                std::memcpy(ioHdr->dxferp, mReply + mReplyAt, n);
            mReplyAt += n;
            ioHdr->resid = static_cast<int>(ioHdr->dxfer_len - n);
            return;
        }
        case 0x08:
        case 0x12: {
            if (mCheck) {
                ioHdr->status = 2;
                ioHdr->resid = static_cast<int>(ioHdr->dxfer_len);
                return;
            }
            const std::size_t n = std::min<std::size_t>(ioHdr->dxfer_len, mReplySize);
            if (n > 0)
                std::memcpy(ioHdr->dxferp, mReply, n);
            ioHdr->resid = static_cast<int>(ioHdr->dxfer_len - n);
            return;
        }
        default:
            return;
        }
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
    const std::uint8_t* mReply = nullptr;
    std::size_t mReplySize = 0;
    std::size_t mReplyAt = 0;
    bool mCheck = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    TickClock::SetSource(&Now);
    TickClock::SetDelayHook(&Advance);
    FuzzTarget target(inData, inSize);
    CSCSI::SetSimulatedTarget(&target);
    SCSIInterface address;
    CSMDISampler sampler(1, &address);
    CSMDIMessage::SampleHeader header;
    sampler.GetASampleHeader(5, &header);
    CSMDIMessage link(&address);
    std::uint8_t reply[64];
    std::uint32_t length = 0;
    std::uint8_t message[CSMDIMessage::kHeaderBytes];
    link.SMSendData(message, CSMDIMessage::BuildMasterIdentify(message), reply, sizeof(reply), &length);
    if (length > sizeof(reply))
        std::abort();
    CSMDIMessage::CheckMessage(reply, length);

    // The same bytes as Akai replies: counts, command replies, misc values.
    CAkaiSampler akai(&address);
    std::int16_t count = 0;
    akai.SamplesInMemory(count);
    akai.DeleteSample(0, 3);
    // Name lists, a sample's header and every reply layout, bounded by the reply.
    unsigned char names[CAkaiSampler::kNameSlots][16];
    unsigned long named = 0;
    akai.ListOfSampleNames(names, &named);
    if (named > CAkaiSampler::kNameSlots)
        std::abort();
    akai.ListOfProgramNames(count);
    CAudioFilePrms* prms = new CAudioFilePrms;
    unsigned char name[16];
    akai.GetSamplePrms(1, prms, name);
    prms->Release(nullptr);
    std::vector<std::uint8_t> whole(inData, inData + inSize);
    whole.resize(std::max<std::size_t>(whole.size(), 4));
    CMidiAkaiMsg dispatch;
    std::uint32_t decoded = 0;
    dispatch.MIDIDispatchReply(whole.data(), static_cast<std::uint32_t>(inSize), &decoded);
    if (decoded > whole.size())
        std::abort();
    CSCSI::SetSimulatedTarget(nullptr);
    return 0;
}
