/*
 * Turns one sequencer event into the bytes of a MIDI message. The event type picks the status byte
 * and the member of the event's data union to read; short messages are assembled by one local
 * helper, while system-exclusive data are passed on by pointer without a copy.
 */
#include "AlsaSeqTranslation.h"

namespace {

std::uint8_t Channel(const snd_seq_event_t& inEvent) { return inEvent.data.note.channel & 0x0Fu; }
// Data bytes must keep the top bit clear, or a receiver would take them for status bytes.
std::uint8_t Seven(unsigned inValue) { return static_cast<std::uint8_t>(inValue & 0x7Fu); }

} // namespace

bool TranslateAlsaSeqEvent(const snd_seq_event_t& inEvent, std::uint8_t (&ioScratch)[3],
                           const std::uint8_t*& outData, std::size_t& outLength)
{
    outData = ioScratch;
    outLength = 0;
    // A data byte of 0 is valid, so -1 marks an absent one. The length grows with each byte
    // stored, and the constant true lets each case return the call itself.
    const auto put = [&](std::uint8_t a, int b = -1, int c = -1) {
        ioScratch[0] = a;
        outLength = 1;
        if (b >= 0)
            ioScratch[outLength++] = static_cast<std::uint8_t>(b);
        if (c >= 0)
            ioScratch[outLength++] = static_cast<std::uint8_t>(c);
        return true;
    };
    const snd_seq_ev_ctrl_t& control = inEvent.data.control;
    switch (inEvent.type) {
    case SND_SEQ_EVENT_NOTEON:
        return put(static_cast<std::uint8_t>(0x90u | Channel(inEvent)), Seven(inEvent.data.note.note),
                   Seven(inEvent.data.note.velocity));
    case SND_SEQ_EVENT_NOTEOFF:
        return put(static_cast<std::uint8_t>(0x80u | Channel(inEvent)), Seven(inEvent.data.note.note),
                   Seven(inEvent.data.note.velocity));
    case SND_SEQ_EVENT_KEYPRESS:
        return put(static_cast<std::uint8_t>(0xA0u | Channel(inEvent)), Seven(inEvent.data.note.note),
                   Seven(inEvent.data.note.velocity));
    case SND_SEQ_EVENT_CONTROLLER:
        return put(static_cast<std::uint8_t>(0xB0u | (control.channel & 0x0Fu)), Seven(control.param),
                   Seven(static_cast<unsigned>(control.value)));
    case SND_SEQ_EVENT_PGMCHANGE:
        return put(static_cast<std::uint8_t>(0xC0u | (control.channel & 0x0Fu)),
                   Seven(static_cast<unsigned>(control.value)));
    case SND_SEQ_EVENT_CHANPRESS:
        return put(static_cast<std::uint8_t>(0xD0u | (control.channel & 0x0Fu)),
                   Seven(static_cast<unsigned>(control.value)));
    case SND_SEQ_EVENT_PITCHBEND: {
        // The sequencer centres the bend at 0; MIDI at 8192.
        int value = control.value + 8192;
        // A bend of 0 becomes 8192 and is sent as 0x00, 0x40, low seven bits first. The clamp also
        // matters to put: a negative value >> 7 would look like an absent byte there.
        value = value < 0 ? 0 : (value > 16383 ? 16383 : value);
        return put(static_cast<std::uint8_t>(0xE0u | (control.channel & 0x0Fu)), value & 0x7F, value >> 7);
    }
    case SND_SEQ_EVENT_QFRAME:
        return put(0xF1u, Seven(static_cast<unsigned>(control.value)));
    case SND_SEQ_EVENT_SONGPOS: {
        // The position is cut to 14 bits and split low part first: 300 gives 0x2C, then 0x02.
        const unsigned value = static_cast<unsigned>(control.value) & 0x3FFFu;
        return put(0xF2u, static_cast<int>(value & 0x7Fu), static_cast<int>(value >> 7));
    }
    case SND_SEQ_EVENT_SONGSEL:
        return put(0xF3u, Seven(static_cast<unsigned>(control.value)));
    case SND_SEQ_EVENT_TUNE_REQUEST:
        return put(0xF6u);
    case SND_SEQ_EVENT_CLOCK:
        return put(0xF8u);
    case SND_SEQ_EVENT_TICK:
        return put(0xF9u);
    case SND_SEQ_EVENT_START:
        return put(0xFAu);
    case SND_SEQ_EVENT_CONTINUE:
        return put(0xFBu);
    case SND_SEQ_EVENT_STOP:
        return put(0xFCu);
    case SND_SEQ_EVENT_SENSING:
        return put(0xFEu);
    case SND_SEQ_EVENT_RESET:
        return put(0xFFu);
    case SND_SEQ_EVENT_SYSEX:
        if (inEvent.data.ext.ptr == nullptr || inEvent.data.ext.len == 0)
            return false;
        // The bytes stay in the event's buffer, so outData is valid only as long as the event is;
        // ioScratch is not used.
        outData = static_cast<const std::uint8_t*>(inEvent.data.ext.ptr);
        outLength = inEvent.data.ext.len;
        return true;
    // Returns with outLength still 0, as set at the top.
    default:
        return false;
    }
}
