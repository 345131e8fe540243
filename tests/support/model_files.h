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

}  // namespace orvane_test
