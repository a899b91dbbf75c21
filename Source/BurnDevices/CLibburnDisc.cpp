#include "CLibburnDisc.h"

#include <libburn/libburn.h>

using namespace burn;

#include <cstring>
#include <mutex>

namespace {

// The span of the image one track reads.
struct SpanSource {
    std::shared_ptr<CDBurnImageSource> image;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t read = 0;
    off_t fixedSize = 0;
};

int ReadSpan(burn_source* inSource, unsigned char* outBuffer, int inSize)
{
    auto* span = static_cast<SpanSource*>(inSource->data);
    if (span == nullptr || inSize < 0)
        return -1;
    if (span->read >= span->size)
        return 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(inSize),
                                                                         span->size - span->read));
    std::size_t done = 0;
    while (done < wanted) {
        const std::int64_t got = span->image->ReadAt(span->offset + span->read + done, outBuffer + done, wanted - done);
        if (got <= 0)
            return -1; // the image ended early: a failure, never a short track
        done += static_cast<std::size_t>(got);
    }
    span->read += done;
    return static_cast<int>(done);
}

off_t SpanSize(burn_source* inSource)
{
    const auto* span = static_cast<const SpanSource*>(inSource->data);
    return span->fixedSize > 0 ? span->fixedSize : static_cast<off_t>(span->size);
}

int SetSpanSize(burn_source* inSource, off_t inSize)
{
    static_cast<SpanSource*>(inSource->data)->fixedSize = inSize;
    return 1;
}

void FreeSpan(burn_source* inSource)
{
    delete static_cast<SpanSource*>(inSource->data);
    inSource->data = nullptr;
}

int CancelSpan(burn_source*)
{
    return 1;
}

burn_source* NewSpanSource(std::shared_ptr<CDBurnImageSource> inImage, std::uint64_t inOffset, std::uint64_t inSize)
{
    auto* source = static_cast<burn_source*>(std::calloc(1, sizeof(burn_source)));
    if (source == nullptr)
        return nullptr;
    auto* span = new SpanSource{std::move(inImage), inOffset, inSize, 0, 0};
    source->refcount = 1;
    source->read = nullptr;
    source->read_sub = nullptr;
    source->get_size = &SpanSize;
    source->set_size = &SetSpanSize;
    source->free_data = &FreeSpan;
    source->next = nullptr;
    source->data = span;
    source->version = 1;
    source->read_xt = &ReadSpan;
    source->cancel = &CancelSpan;
    return source;
}

} // namespace

bool CLibburnDisc::InitializeLibrary()
{
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] {
        initialised = burn_initialize() != 0;
        if (initialised)
            burn_msgs_set_severities(const_cast<char*>("NEVER"), const_cast<char*>("SORRY"),
                                     const_cast<char*>("velmora: "));
    });
    return initialised;
}

CLibburnDisc::~CLibburnDisc()
{
    Free();
}

void CLibburnDisc::Free()
{
    for (burn_source* fifo : mFifos)
        burn_source_free(fifo);
    mFifos.clear();
    for (burn_track* track : mTracks)
        burn_track_free(track);
    mTracks.clear();
    if (mSession != nullptr)
        burn_session_free(mSession);
    mSession = nullptr;
    if (mDisc != nullptr)
        burn_disc_free(mDisc);
    mDisc = nullptr;
}

bool CLibburnDisc::Build(const CDBurnLayout& inLayout, std::shared_ptr<CDBurnImageSource> inImage)
{
    Free();
    mError.clear();
    if (!InitializeLibrary()) {
        mError = "libburn could not be initialised";
        return false;
    }
    if (inLayout.tracks.empty() || inImage == nullptr) {
        mError = "no track to burn";
        return false;
    }
    const std::uint64_t imageSize = inImage->GetSize();
    mDisc = burn_disc_create();
    mSession = burn_session_create();
    if (mDisc == nullptr || mSession == nullptr || burn_disc_add_session(mDisc, mSession, BURN_POS_END) <= 0) {
        mError = "libburn could not make the disc";
        Free();
        return false;
    }
    for (std::size_t i = 0; i < inLayout.tracks.size(); ++i) {
        const CDBurnTrack& layout = inLayout.tracks[i];
        const std::uint64_t offset = layout.firstSector * CDBurnerDevice::kSectorBytes;
        const std::uint64_t size = static_cast<std::uint64_t>(layout.sectors) * CDBurnerDevice::kSectorBytes;
        if (layout.sectors == 0 || offset + size > imageSize || layout.index01Sector >= layout.sectors) {
            mError = "track " + std::to_string(i + 1) + " lies outside the image";
            Free();
            return false;
        }
        burn_track* track = burn_track_create();
        if (track == nullptr) {
            mError = "libburn could not make a track";
            Free();
            return false;
        }
        mTracks.push_back(track);
        int mode = BURN_AUDIO;
        if (layout.preEmphasis)
            mode |= BURN_PREEMPHASIS;
        if (layout.copyPermitted)
            mode |= BURN_COPY;
        burn_track_define_data(track, 0, 0, 1, mode);
        if (layout.index01Sector > 0) {
            burn_track_set_index(track, 0, 0, 0);
            burn_track_set_index(track, 1, layout.index01Sector, 0);
        }
        if (layout.isrc.size() == 12) {
            // libburn writes into the text it is given: it gets a copy.
            char isrc[13];
            std::memcpy(isrc, layout.isrc.data(), 12);
            isrc[12] = 0;
            if (burn_track_set_isrc_string(track, isrc, 0) <= 0) {
                mError = "libburn refused the ISRC of track " + std::to_string(i + 1);
                Free();
                return false;
            }
        }
        burn_source* span = NewSpanSource(inImage, offset, size);
        // Our source delivers any amount per call (flag bit 0): the fifo's
        // worker then reads the image in large pieces.
        burn_source* fifo = span != nullptr ? burn_fifo_source_new(span, CDBurnerDevice::kSectorBytes, kFifoChunks, 1)
                                            : nullptr;
        if (span != nullptr)
            burn_source_free(span);
        if (fifo == nullptr) {
            mError = "libburn could not make the fifo";
            Free();
            return false;
        }
        mFifos.push_back(fifo);
        if (burn_track_set_source(track, fifo) != BURN_SOURCE_OK ||
            burn_session_add_track(mSession, track, BURN_POS_END) <= 0) {
            mError = "libburn refused track " + std::to_string(i + 1);
            Free();
            return false;
        }
    }
    return true;
}
