// Making a music track's back end from its source: a BASS stream when the library is in use (from the program's
// resource in memory, else by name), else an Ogg stream, a DirectShow graph or a wave sound. It reads the source:
// for a file it runs where a slow read holds nobody (CTrackOpening), for a resource anywhere.
#pragma once

struct BassLibrary;
class CMusicTrack;

// Attaches the back end; false (logged by the back end) when it cannot. bass is null when the library is not in use.
bool AttachTrackBackEnd(CMusicTrack& track, const BassLibrary* bass);
