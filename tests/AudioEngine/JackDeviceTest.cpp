// The PortAudio JACK device on a real JACK server (its dummy backend, so no
// sound hardware is needed): a known signal rendered by the driver arrives
// unchanged at another JACK client, stopping the server is shown as a
// device-list change on the next tick without a crash, a server started
// again is found and played through again, and stopping and starting the
// driver keeps our ports and their connections. Skipped when jackd is
// missing or cannot start. libjack is loaded at run time by the test only.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AlertPresenter.h"
#include "CAppError.h"
#include "CAudioDriverRouter.h"
#include "CAudioHardware.h"
#include "CAudioOutputManager.h"
#include "CCoreAudioDriver.h"
#include "CPortAudioBackend.h"
#include "CPortAudioDevice.h"
#include "EditWhilePlayingSupport.h"
#include "JackTestServer.h"
#include "PortAudioLibrary.h"
#include "ScriptedAlertPresenter.h"

namespace {

using namespace std::chrono_literals;

// The few libjack calls the recording client needs.
struct JackApi {
    void* library = nullptr;
    void* (*client_open)(const char*, int, int*, ...) = nullptr;
    int (*client_close)(void*) = nullptr;
    void* (*port_register)(void*, const char*, const char*, unsigned long, unsigned long) = nullptr;
    int (*set_process_callback)(void*, int (*)(std::uint32_t, void*), void*) = nullptr;
    int (*activate)(void*) = nullptr;
    int (*connect)(void*, const char*, const char*) = nullptr;
    int (*disconnect)(void*, const char*, const char*) = nullptr;
    void* (*port_by_name)(void*, const char*) = nullptr;
    const char** (*port_get_all_connections)(void*, void*) = nullptr;
    const char** (*get_ports)(void*, const char*, const char*, unsigned long) = nullptr;
    void (*free)(void*) = nullptr;
    void* (*port_get_buffer)(void*, std::uint32_t) = nullptr;
    const char* (*port_name)(void*) = nullptr;

    bool Load()
    {
        library = ::dlopen("libjack.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return false;
        auto get = [&](auto& outFunction, const char* inName) {
            outFunction = reinterpret_cast<std::remove_reference_t<decltype(outFunction)>>(::dlsym(library, inName));
            return outFunction != nullptr;
        };
        return get(client_open, "jack_client_open") && get(client_close, "jack_client_close") &&
               get(port_register, "jack_port_register") && get(set_process_callback, "jack_set_process_callback") &&
               get(activate, "jack_activate") && get(connect, "jack_connect") && get(get_ports, "jack_get_ports") &&
               get(free, "jack_free") && get(port_get_buffer, "jack_port_get_buffer") &&
               get(port_name, "jack_port_name") && get(disconnect, "jack_disconnect") &&
               get(port_by_name, "jack_port_by_name") &&
               get(port_get_all_connections, "jack_port_get_all_connections");
    }
};

constexpr int kJackNoStartServer = 0x01;
constexpr unsigned long kJackPortIsInput = 0x1;
constexpr unsigned long kJackPortIsOutput = 0x2;
constexpr std::size_t kRecordFrames = 48000;

// Records its two input ports into preallocated buffers (kRecordFrames
// unless Resize is called before the client is activated), from its first
// cycle or, when it is not armed, from the first cycle after it is.
struct Recorder {
    JackApi* api = nullptr;
    void* ports[2] = {};
    std::vector<float> channels[2] = {std::vector<float>(kRecordFrames), std::vector<float>(kRecordFrames)};
    std::atomic<std::size_t> written{0};
    std::atomic<bool> armed{true};

    void Resize(std::size_t inFrames)
    {
        for (std::vector<float>& channel : channels)
            channel.assign(inFrames, 0.0f);
    }
    bool IsFull() const { return written.load() == channels[0].size(); }

    static int Process(std::uint32_t inFrames, void* inSelf)
    {
        auto* self = static_cast<Recorder*>(inSelf);
        if (!self->armed.load())
            return 0;
        const std::size_t at = self->written.load();
        const std::size_t count = std::min<std::size_t>(inFrames, self->channels[0].size() - at);
        for (int c = 0; c < 2; ++c) {
            const float* source = static_cast<const float*>(self->api->port_get_buffer(self->ports[c], inFrames));
            std::copy(source, source + count, self->channels[c].begin() + static_cast<std::ptrdiff_t>(at));
        }
        self->written.store(at + count);
        return 0;
    }
};

// The known signal: frame n of channel 0 is (n % 997 + 1) / 1024, channel 1
// its negative. Frames count from the first cycle the driver renders.
float Signal(std::uint64_t inFrame, int inChannel)
{
    const float value = static_cast<float>(inFrame % 997 + 1) / 1024.0f;
    return inChannel == 0 ? value : -value;
}

// Compares the recording with the signal from the first frame that is not
// silent (the recording starts with silence until our first cycle reached
// it): outAt receives that frame (the recording's size when all is silent),
// the answer is the count of samples that differ from the signal.
std::size_t SignalMismatches(const Recorder& inRecorder, std::size_t& outAt)
{
    const std::vector<float>& left = inRecorder.channels[0];
    const auto first = std::find_if(left.begin(), left.end(), [](float v) { return v != 0.0f; });
    outAt = static_cast<std::size_t>(first - left.begin());
    if (first == left.end())
        return 0;
    const std::uint64_t start = static_cast<std::uint64_t>(*first * 1024.0f + 0.5f) - 1;
    std::size_t mismatches = 0;
    for (std::size_t f = outAt; f < left.size(); ++f)
        for (int c = 0; c < 2; ++c)
            mismatches += inRecorder.channels[c][f] == Signal(start + (f - outAt), c) ? 0 : 1;
    return mismatches;
}

class SignalOutputManager : public CAudioOutputManager {
public:
    OSStatus FillOutAudioBuffers(float** ioBuffers, std::uint32_t inChannels, std::uint32_t inFrames,
                                 std::uint32_t* outProduced, float) override
    {
        const std::uint64_t start = mFrame.fetch_add(inFrames);
        for (std::uint32_t c = 0; c < std::min<std::uint32_t>(inChannels, 2); ++c)
            for (std::uint32_t f = 0; f < inFrames; ++f)
                ioBuffers[c][f] += Signal(start + f, static_cast<int>(c));
        if (outProduced != nullptr)
            *outProduced = inFrames;
        return 0;
    }

private:
    std::atomic<std::uint64_t> mFrame{0};
};

class JackDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/usr/bin/jackd", X_OK) != 0)
            GTEST_SKIP() << "jackd is not installed";
        if (!mJack.Load())
            GTEST_SKIP() << "libjack cannot be loaded";
        mServer = JackTestServer::kName;
        ::setenv("JACK_DEFAULT_SERVER", mServer.c_str(), 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        if (!mJackd.Start(mServer))
            GTEST_SKIP() << "jackd could not start";
    }

    void TearDown() override
    {
        CAudioDriverRouter::DisposeAudioDriverRouterStaticInstance();
        CloseRecorder();
        // PortAudio leaves a server that still runs: one that went away
        // first cannot be left (PortAudio fails on it).
        CAudioHardware::RemoveAllBackends();
        mJackd.Stop(SIGTERM);
        CCoreAudioDriver::SetDefaults(1, "", "");
        ::unsetenv("JACK_DEFAULT_SERVER");
        mJackd.RemoveLeftovers();
    }

    bool OpenRecorder()
    {
        int status = 0;
        mClient = mJack.client_open("velmora-recorder", kJackNoStartServer, &status);
        if (mClient == nullptr)
            return false;
        mRecorder.api = &mJack;
        mRecorder.ports[0] = mJack.port_register(mClient, "in_1", "32 bit float mono audio", kJackPortIsInput, 0);
        mRecorder.ports[1] = mJack.port_register(mClient, "in_2", "32 bit float mono audio", kJackPortIsInput, 0);
        return mRecorder.ports[0] != nullptr && mRecorder.ports[1] != nullptr &&
               mJack.set_process_callback(mClient, &Recorder::Process, &mRecorder) == 0 &&
               mJack.activate(mClient) == 0;
    }

    void CloseRecorder()
    {
        if (mClient != nullptr)
            mJack.client_close(mClient);
        mClient = nullptr;
    }

    // Connects our client's output ports to the recorder's inputs.
    bool ConnectOurOutputs()
    {
        const char** ports = mJack.get_ports(mClient, "^Velmora", nullptr, kJackPortIsOutput);
        if (ports == nullptr)
            return false;
        int connected = 0;
        for (int i = 0; i < 2 && ports[i] != nullptr; ++i)
            connected += mJack.connect(mClient, ports[i], mJack.port_name(mRecorder.ports[i])) == 0 ? 1 : 0;
        mJack.free(ports);
        return connected == 2;
    }

    // Our client's ports, each with the ports it is connected to, by name.
    using PortLinks = std::vector<std::pair<std::string, std::vector<std::string>>>;
    PortLinks OurPortLinks()
    {
        PortLinks links;
        const char** ports = mJack.get_ports(mClient, "^Velmora:", nullptr, 0);
        if (ports == nullptr)
            return links;
        for (const char** port = ports; *port != nullptr; ++port) {
            std::vector<std::string> peers;
            if (const char** connected = mJack.port_get_all_connections(mClient, mJack.port_by_name(mClient, *port));
                connected != nullptr) {
                for (const char** peer = connected; *peer != nullptr; ++peer)
                    peers.emplace_back(*peer);
                mJack.free(connected);
            }
            std::sort(peers.begin(), peers.end());
            links.emplace_back(*port, std::move(peers));
        }
        mJack.free(ports);
        std::sort(links.begin(), links.end());
        return links;
    }

    // The UID of the server's "system" device.
    std::string ServerUID() const { return "JACK:" + mServer + ":system"; }

    // The PortAudio backend is the only one, newly initialised.
    void UsePortAudioAlone()
    {
        CAudioHardware::RemoveAllBackends();
        auto backend = std::make_shared<CPortAudioBackend>();
        ASSERT_EQ(backend->Initialize(), 0);
        CAudioHardware::AddBackend(backend);
    }

    static bool IsListed(const std::string& inUID)
    {
        AudioDeviceID id = 0;
        CAudioHardware::GetDeviceForUID(inUID, id);
        return id != 0;
    }

    // Ticks the device list until the server's device is listed or not, as
    // asked; false when it is not so within 10 s.
    bool PollUntilServerListed(bool inListed)
    {
        return WaitFor(
            [&] {
                CAudioHardware::Poll();
                return IsListed(ServerUID()) == inListed;
            },
            10000ms);
    }

    // The PortAudio backend alone, and the router's driver opened on the
    // server's "system" device for input and output; outID receives it.
    void OpenDriverOnTheServer(AudioDeviceID& outID)
    {
        ASSERT_NO_FATAL_FAILURE(UsePortAudioAlone());
        const std::string uid = ServerUID();
        CAudioHardware::GetDeviceForUID(uid, outID);
        ASSERT_NE(outID, 0u) << "no JACK device " << uid;
        CCoreAudioDriver::SetDefaults(0, uid, uid);
        ASSERT_EQ(CAudioDriverRouter::CreateAudioDriverRouterStaticInstance(), 0);
        CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
        router->PreInitialize();
        ASSERT_EQ(router->Initialize(nullptr), 0);
    }

    JackApi mJack;
    std::string mServer;
    JackTestServer mJackd;
    void* mClient = nullptr;
    Recorder mRecorder;
    ScriptedAlertPresenter mAlerts;
    AlertPresenter::Installer mInstaller{mAlerts};
};

} // namespace

TEST_F(JackDeviceTest, KnownSignalArrivesUnchangedAndStoppingTheServerIsShownOnTheNextTick)
{
    AudioDeviceID id = 0;
    ASSERT_NO_FATAL_FAILURE(OpenDriverOnTheServer(id));
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    CCoreAudioDriver* driver = CCoreAudioDriver::GetCoreAudioDriver();
    ASSERT_EQ(driver->GetOutputAudioDeviceID(), id);
    EXPECT_EQ(driver->GetOutputSampleRate(), 48000.0f);

    ASSERT_TRUE(OpenRecorder());
    ASSERT_TRUE(ConnectOurOutputs());
    SignalOutputManager manager;
    router->AddAudioOutputManager(&manager);
    ASSERT_TRUE(WaitFor([&] { return mRecorder.written.load() == kRecordFrames; }, 10000ms));
    router->RemoveAudioOutputManager(&manager);
    CloseRecorder();

    // From the first frame of signal on, every frame is the signal's.
    std::size_t at = 0;
    const std::size_t mismatches = SignalMismatches(mRecorder, at);
    ASSERT_LT(at, kRecordFrames - 8192);
    EXPECT_EQ(mismatches, 0u) << "signal found from frame " << at;

    mJackd.Stop(SIGTERM);
    driver->DoTimePoll(nullptr);
    ScriptedAlertPresenter expected;
    {
        AlertPresenter::Installer installer(expected);
        DoErrorByID(12019, 2, 0);
    }
    ASSERT_GE(mAlerts.GetCount(), 1u);
    EXPECT_EQ(mAlerts.GetLast().request.message, expected.GetLast().request.message);
    EXPECT_EQ(driver->GetAudioDeviceByID(id, nullptr), kStatusBadArgument);
    std::vector<AudioDeviceID> ids;
    CAudioHardware::GetDeviceIDs(ids);
    EXPECT_TRUE(std::find(ids.begin(), ids.end(), id) == ids.end());
}

// The driver is stopped and started again twice, as opening a project does:
// our ports keep their names, none is added, the connections the user made
// to them (outputs to the recorder, none to the server's playback) are as
// they were, and the signal arrives through them unchanged.
TEST_F(JackDeviceTest, StoppingAndStartingTheDriverKeepsOurPortsAndTheConnectionsMadeToThem)
{
    AudioDeviceID id = 0;
    ASSERT_NO_FATAL_FAILURE(OpenDriverOnTheServer(id));
    mRecorder.armed.store(false);
    ASSERT_TRUE(OpenRecorder());
    ASSERT_TRUE(ConnectOurOutputs());
    for (const auto& [port, peers] : OurPortLinks()) {
        for (const std::string& peer : peers) {
            if (peer.rfind("system:playback_", 0) == 0) {
                ASSERT_EQ(mJack.disconnect(mClient, port.c_str(), peer.c_str()), 0);
            }
        }
    }
    const PortLinks before = OurPortLinks();
    ASSERT_EQ(before.size(), 4u); // two inputs and two outputs
    ASSERT_FALSE(before[2].second.empty());

    for (int time = 0; time < 2; ++time) {
        ASSERT_EQ(CAudioDriverRouter::sSuspendAudioDriver(), 0);
        ASSERT_EQ(CAudioDriverRouter::sResumeAudioDriver(), 0);
    }
    EXPECT_EQ(OurPortLinks(), before);

    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    SignalOutputManager manager;
    router->AddAudioOutputManager(&manager);
    mRecorder.armed.store(true);
    ASSERT_TRUE(WaitFor([&] { return mRecorder.IsFull(); }, 10000ms));
    router->RemoveAudioOutputManager(&manager);
    CloseRecorder();
    std::size_t at = 0;
    const std::size_t mismatches = SignalMismatches(mRecorder, at);
    ASSERT_LT(at, kRecordFrames);
    EXPECT_EQ(mismatches, 0u) << "signal found from frame " << at;
}

// The server goes away while the device plays and is started again at another
// rate and period: on the ticks that follow the device is in the list again,
// and the driver, still on it, takes its new rate and buffer size and plays
// through it again, every frame of the signal.
TEST_F(JackDeviceTest, AServerStartedAgainAtAnotherRateAndPeriodIsPlayedThroughAgain)
{
    AudioDeviceID id = 0;
    ASSERT_NO_FATAL_FAILURE(OpenDriverOnTheServer(id));
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    CCoreAudioDriver* driver = CCoreAudioDriver::GetCoreAudioDriver();
    const auto listed = [&] {
        std::vector<AudioDeviceID> ids;
        CAudioHardware::GetDeviceIDs(ids);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    const auto tickUntil = [&](bool inListed) {
        return WaitFor(
            [&] {
                driver->DoTimePoll(nullptr);
                return listed() == inListed;
            },
            10000ms);
    };

    mJackd.Stop(SIGTERM);
    ASSERT_TRUE(tickUntil(false));
    ASSERT_TRUE(mJackd.Start(mServer, 44100, 1024));
    ASSERT_TRUE(tickUntil(true)) << "the device does not come back";
    EXPECT_EQ(driver->GetOutputAudioDeviceID(), id);
    EXPECT_EQ(CAudioDriverRouter::sGetAudioDriverOutSampleRate(), 44100.0f);
    EXPECT_EQ(CAudioDriverRouter::sGetAudioDriverBufferOutputSize(), 1024u);

    ASSERT_TRUE(OpenRecorder());
    ASSERT_TRUE(ConnectOurOutputs()) << "the device does not play";
    SignalOutputManager manager;
    router->AddAudioOutputManager(&manager);
    ASSERT_TRUE(WaitFor([&] { return mRecorder.IsFull(); }, 10000ms));
    router->RemoveAudioOutputManager(&manager);
    CloseRecorder();
    std::size_t at = 0;
    const std::size_t mismatches = SignalMismatches(mRecorder, at);
    ASSERT_LT(at, kRecordFrames - 8192);
    EXPECT_EQ(mismatches, 0u) << "signal found from frame " << at;
}

// The server goes away while no stream runs on it (the program plays through
// another device) and comes back: the tick takes its device out of the list
// without a crash and finds it again.
TEST_F(JackDeviceTest, AServerThatGoesAwayWhileNothingPlaysOnItIsFoundAgainWhenItIsBack)
{
    ASSERT_NO_FATAL_FAILURE(UsePortAudioAlone());
    const auto pollUntil = [&](bool inListed) { return PollUntilServerListed(inListed); };
    ASSERT_TRUE(IsListed(ServerUID()));

    mJackd.Stop(SIGTERM);
    ASSERT_TRUE(pollUntil(false));
    ASSERT_TRUE(mJackd.Start(mServer));
    EXPECT_TRUE(pollUntil(true)) << "the device does not come back";
}

// The tick sees the server's socket gone and the device is freed before
// libjack has told the device's own client that the server shut down: the
// shutdown, told afterwards on libjack's thread, writes into nothing that was
// freed (the sanitizer builds see it). A second device, kept, shows when the
// server's shutdown has been told.
TEST_F(JackDeviceTest, AShutdownToldAfterTheDeviceWasFreedReachesNothingFreed)
{
    const auto openDevice = [&] {
        CPortAudioDevice::Description description;
        description.uid = ServerUID();
        description.name = "JACK system";
        description.isJack = true;
        description.outputChannels = 2;
        description.defaultRate = 48000.0;
        return std::make_unique<CPortAudioDevice>(std::move(description));
    };
    const auto followsTheServer = [](const CPortAudioDevice& inDevice) {
        AudioValueRange range{};
        inDevice.GetBufferFrameSizeRange(false, range);
        return range.mMinimum == 256.0 && range.mMaximum == 256.0;
    };
    std::unique_ptr<CPortAudioDevice> freed = openDevice();
    const std::unique_ptr<CPortAudioDevice> kept = openDevice();
    ASSERT_TRUE(followsTheServer(*freed)) << "no client of the device on the server";
    ASSERT_TRUE(followsTheServer(*kept));

    freed->ServerWentAway();
    freed.reset();
    mJackd.Stop(SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return !followsTheServer(*kept); }, 10000ms)) << "the shutdown is not told";
}

// The server goes away where no fresh instance of PortAudio can be had (no
// copy of its library can be made): the instance in use stays with every
// device that is not the server's, and the server, back once a fresh
// instance can be had, is found on a later tick.
TEST_F(JackDeviceTest, WithoutAFreshInstanceTheOtherDevicesStayAndTheServerIsFoundLater)
{
    // ALSA's configuration gets a device of the test's own, so that one
    // device at least is not the server's, whatever the machine has. It is
    // silence at 11025 Hz alone, with no rate converter to reach another
    // rate: checking each rate the device list asks for fails at once. (A
    // bare null device has no upper limit on its buffer, and every rate
    // checked on it would have libasound set up a buffer of gigabytes.)
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("velmora-alsa-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::FILE* config = std::fopen((folder / "alsa.conf").c_str(), "w");
    ASSERT_NE(config, nullptr);
    std::fputs("</usr/share/alsa/alsa.conf>\n"
               "pcm.velmora_silence {\n"
               "    type plug\n"
               "    slave { pcm \"null\" rate 11025 }\n"
               "    rate_converter \"velmora_no_converter\"\n"
               "}\n",
               config);
    std::fclose(config);
    ::setenv("ALSA_CONFIG_PATH", (folder / "alsa.conf").c_str(), 1);
    struct Cleanup {
        std::filesystem::path folder;
        ~Cleanup()
        {
            ::unsetenv("ALSA_CONFIG_PATH");
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        }
    } cleanup{folder};

    ASSERT_NO_FATAL_FAILURE(UsePortAudioAlone());
    const std::string jackUID = ServerUID();
    const auto listedUIDs = [] {
        std::vector<AudioDeviceID> ids;
        CAudioHardware::GetDeviceIDs(ids);
        std::vector<std::string> uids;
        for (AudioDeviceID id : ids)
            if (const auto device = CAudioHardware::FindDevice(id))
                uids.push_back(device->GetUID());
        return uids;
    };
    const auto pollUntil = [&](bool inListed) { return PollUntilServerListed(inListed); };
    std::vector<std::string> others = listedUIDs();
    ASSERT_EQ(std::erase(others, jackUID), 1u);
    ASSERT_NE(std::find(others.begin(), others.end(), "ALSA:velmora_silence"), others.end());

    struct FreshInstancesRefused {
        FreshInstancesRefused() { PortAudioLibrary::RefuseFreshInstancesForTesting(true); }
        ~FreshInstancesRefused() { PortAudioLibrary::RefuseFreshInstancesForTesting(false); }
    };
    {
        const FreshInstancesRefused refused;
        mJackd.Stop(SIGTERM);
        ASSERT_TRUE(pollUntil(false));
        for (int tick = 0; tick < 3; ++tick)
            CAudioHardware::Poll();
        EXPECT_EQ(listedUIDs(), others);
    }

    ASSERT_TRUE(mJackd.Start(mServer));
    EXPECT_TRUE(pollUntil(true)) << "the server is not found again";
    std::vector<std::string> after = listedUIDs();
    std::erase(after, jackUID);
    EXPECT_EQ(after, others);
}

// The engine plays a ramp through the PortAudio JACK device while the main
// thread edits (attaches and detaches 200 silent generators, moves gains,
// re-routes): the recording holds every frame of the model, with no dropout.
// The worst time one edit call waited is printed.
TEST_F(JackDeviceTest, EditsWhilePlayingLeaveNoDropoutInTheRecording)
{
    constexpr std::size_t kFrames = 48000 * 5;
    constexpr std::uint32_t kPeriod = 256;
    if (CPortAudioDevice::GetAbandonedStreamCount() > 0)
        GTEST_SKIP() << "an earlier test of this process left PortAudio with an abandoned stream";
    AudioDeviceID id = 0;
    ASSERT_NO_FATAL_FAILURE(OpenDriverOnTheServer(id));
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    CAudioDriver::SetPlayUsingIRQFlag(true);

    mRecorder.Resize(kFrames);
    ASSERT_TRUE(OpenRecorder());
    ASSERT_TRUE(ConnectOurOutputs());
    {
        PlayingEngine engine(CCoreAudioDriver::GetCoreAudioDriver(), kFrames / 64);
        engine.load.Start();
        ASSERT_TRUE(WaitFor([&] { return mRecorder.IsFull(); }, 60000ms));
        engine.load.Stop();
        router->RemoveAudioOutputManager(&engine.mainOutput);
        CloseRecorder();

        std::vector<float> recorded(kFrames * 2);
        for (std::size_t f = 0; f < kFrames; ++f) {
            recorded[2 * f] = mRecorder.channels[0][f];
            recorded[2 * f + 1] = mRecorder.channels[1][f];
        }
        const RecordingCheck check = CheckRecording(recorded, engine.ramp.Expected(), kPeriod);
        ReportEditing("JACK", check, engine.load, 1.0e6 * kPeriod / 48000.0);
        ASSERT_LT(check.start, kFrames / 2);
        EXPECT_GE(check.compared, kFrames / 2);
        EXPECT_EQ(check.silentBlocks, 0u);
        EXPECT_EQ(check.mismatches, 0u);
    }
    // PortAudio leaves the server while it still runs.
    CAudioDriverRouter::DisposeAudioDriverRouterStaticInstance();
    CAudioHardware::RemoveAllBackends();
}
