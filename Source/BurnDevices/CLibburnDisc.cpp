/*
 * Turns a burn layout into a libburn disc, session and tracks, and gives each track a source that
 * reads its own span of the image through a CBurnReadAhead. libburn calls the source through the
 * function pointers set in NewSpanSource, with the SpanSource travelling in the data field. Build
 * first drops what an earlier Build made, and each failure after that sets mError and leaves no
 * objects behind. The objects are reference counted, so Free gives up only the references held
 * here.
 */
#include "CLibburnDisc.h"

#include <libburn/libburn.h>

#include "CBurnReadAhead.h"

using namespace burn;

#include <cstring>
#include <mutex>

namespace {

// The span of the image one track reads, in large pieces.
struct SpanSource {
    CBurnReadAhead reader;
    off_t fixedSize = 0;
};

int ReadSpan(burn_source* inSource, unsigned char* outBuffer, int inSize)
{
    auto* span = static_cast<SpanSource*>(inSource->data);
    return span != nullptr ? span->reader.Read(outBuffer, inSize) : -1;
}

off_t SpanSize(burn_source* inSource)
{
    // A size set by libburn through SetSpanSize wins over the real one, but it changes only what
    // is reported: the reader still delivers its own span.
    const auto* span = static_cast<const SpanSource*>(inSource->data);
    return span->fixedSize > 0 ? span->fixedSize : static_cast<off_t>(span->reader.GetSize());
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

int CancelSpan(burn_source* inSource)
{
    // Only raises the reader's flag, so it can be called while another thread is inside ReadSpan;
    // the next read then answers -1.
    if (auto* span = static_cast<SpanSource*>(inSource->data); span != nullptr)
        span->reader.Cancel();
    return 1;
}

burn_source* NewSpanSource(std::shared_ptr<CDBurnImageSource> inImage, std::uint64_t inOffset, std::uint64_t inSize)
{
    // libburn releases this struct with free(), so it has to come from the C allocator. The
    // SpanSource inside is made with new and goes through FreeSpan instead.
    auto* source = static_cast<burn_source*>(std::calloc(1, sizeof(burn_source)));
    if (source == nullptr)
        return nullptr;
    // The reader holds an atomic and can be neither copied nor moved, so it has to be built in
    // place from this temporary.
    auto* span = new SpanSource{CBurnReadAhead(std::move(inImage), inOffset, inSize), 0};
    source->refcount = 1;
    // With read left null and version 1, libburn uses read_xt and cancel instead.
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
    // Runs once even when several threads arrive together, and a failure is remembered rather than
    // tried again.
    std::call_once(once, [] {
        initialised = burn_initialize() != 0;
        // Nothing is queued for the program to fetch; messages of severity SORRY and above are
        // printed with the prefix.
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
    for (burn_source* source : mSources)
        burn_source_free(source);
    mSources.clear();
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
        // A track may end exactly at the end of the image. Index 01 has to lie inside the track:
        // with 300 sectors, 299 is accepted and 300 refused, as no audio would follow the pause.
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
        // Stored at once, so that Free reaches the track if a later step fails; the source below
        // is stored early for the same reason.
        mTracks.push_back(track);
        int mode = BURN_AUDIO;
        if (layout.preEmphasis)
            mode |= BURN_PREEMPHASIS;
        if (layout.copyPermitted)
            mode |= BURN_COPY;
        burn_track_define_data(track, 0, 0, 1, mode);
        // An index 01 at sector 150 makes the first 150 sectors, 2 seconds, the pause. At 0 there
        // is no pause and libburn's own indexing is left alone.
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
        // The track reads our source directly: it reads the image in large
        // pieces itself, and libburn's fifo in front only adds its pauses
        // (its worker and its reader poll each other with 50 ms sleeps).
        burn_source* span = NewSpanSource(inImage, offset, size);
        if (span == nullptr) {
            mError = "libburn could not make the track's source";
            Free();
            return false;
        }
        mSources.push_back(span);
        if (burn_track_set_source(track, span) != BURN_SOURCE_OK ||
            burn_session_add_track(mSession, track, BURN_POS_END) <= 0) {
            mError = "libburn refused track " + std::to_string(i + 1);
            Free();
            return false;
        }
    }
    return true;
}
