/*
 * Puts endpoints in a fixed order and derives each ID from the names and the rank among equal
 * names, so the IDs do not depend on the order in which the system listed the endpoints.
 */
#include "MidiEndpoint.h"

#include <algorithm>
#include <tuple>

namespace {

std::uint32_t HashNames(const std::string& inClient, const std::string& inPort)
{
    // FNV-1a over the client name, a separator that names never hold, the port name.
    std::uint32_t hash = 2166136261u;
    const auto add = [&hash](unsigned char inByte) {
        hash ^= inByte;
        hash *= 16777619u;
    };
    for (unsigned char c : inClient)
        add(c);
    // Without this zero byte, client "ab" with port "c" would hash the same as "a" with "bc".
    add(0);
    for (unsigned char c : inPort)
        add(c);
    return hash;
}

} // namespace

void NameAndNumberMidiEndpoints(std::vector<MidiEndpoint>& ioEndpoints)
{
    std::stable_sort(ioEndpoints.begin(), ioEndpoints.end(), [](const MidiEndpoint& a, const MidiEndpoint& b) {
        return std::tie(a.client, a.port, a.address) < std::tie(b.client, b.port, b.address);
    });
    for (std::size_t i = 0; i < ioEndpoints.size(); ++i) {
        MidiEndpoint& endpoint = ioEndpoints[i];
        endpoint.displayName = endpoint.client.empty() ? endpoint.port : endpoint.client + " - " + endpoint.port;
        std::uint32_t ordinal = 0;
        // The sort put equal names side by side, so counting back to the first different one gives
        // the rank: the third of three gets the hash plus 2.
        for (std::size_t j = i; j > 0; --j) {
            const MidiEndpoint& before = ioEndpoints[j - 1];
            if (before.client != endpoint.client || before.port != endpoint.port)
                break;
            ++ordinal;
        }
        std::uint32_t id = HashNames(endpoint.client, endpoint.port) + ordinal;
        if (id == 0)
            id = 1;
        endpoint.uniqueID = static_cast<std::int32_t>(id);
    }
}
