// Model files for cards of whole-firmware tests.
#pragma once

namespace orvane_test {

// The four sticks straight to channels 1-4, each trimmed by the two buttons beside its stick.
constexpr char STICKS_MODEL[] =
    "name=Sticks\n"
    "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
    "[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n"
    "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n"
    "[channel4]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch4\n"
    "[trim1]\nsrc=RIGHT_H\npos=TRIMRH+\nneg=TRIMRH-\n"
    "[trim2]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\n"
    "[trim3]\nsrc=RIGHT_V\npos=TRIMRV+\nneg=TRIMRV-\n"
    "[trim4]\nsrc=LEFT_H\npos=TRIMLH+\nneg=TRIMLH-\n";

// DEVO with its telemetry on: in this build it generates the values its receiver would send.
constexpr char DEVO_TELEMETRY_MODEL[] =
    "name=V\n[radio]\nprotocol=DEVO\nfixed_id=1234\n[protocol_opts]\nTelemetry=On\n";
// DSMX with its telemetry on: no values arrive in this build, so a test's own are the ones shown.
constexpr char DSM_TELEMETRY_MODEL[] = "name=D\n[radio]\nprotocol=DSMX\n[protocol_opts]\nTelemetry=On\n";

}  // namespace orvane_test
