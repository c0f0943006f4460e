/*
 * Checks the boxes that turn raw MIDI bytes into values and values into bytes, and the one that
 * filters out notes with velocity 0. A table of inputs and expected output covers the conversions;
 * a second test covers the shapes, the hot and cold inlets and the assistance texts.
 */
#include <gtest/gtest.h>

#include "tests/builtins/box_fixture.h"

using boxtest::Case;

// In the first row 144 is a note-on for channel 1. Once 60 and 100 are in, the channel leaves
// first and the list follows; 62 and 0 then reuse the same status. A new status or a bang in the
// middle drops the unfinished message. Numbers are cut to a byte, so -196 reads as 60. In the
// other direction channel 3 turns 144 into 146.
static const Case kCases[] = {
    /* midiparse outlets: 0 note, 1 poly, 2 control, 3 program, 4 touch, 5 bend, 6 channel */
    {"midiparse", "144; 60; 100; 62; 0", "6:int 1; 0:list 60 100; 6:int 1; 0:list 62 0"},
    {"midiparse", "128; 60; 64", "6:int 1; 0:list 60 0"},
    {"midiparse", "224; 0; 64", "6:int 1; 5:int 64"},
    {"midiparse", "192; 5", "6:int 1; 3:int 5"},
    {"midiparse", "209; 33; 178; 7; 99", "6:int 2; 4:int 33; 6:int 3; 2:list 7 99"},
    {"midiparse", "161; 60; 20.7", "6:int 2; 1:list 60 20"},
    {"midiparse", "144; 60; 248; 100", ""},
    {"midiparse", "60; 100", ""},
    {"midiparse", "144; 60; bang; 144; 61; 70", "6:int 1; 0:list 61 70"},
    {"midiparse", "144; -196; 100", "6:int 1; 0:list 60 100"},
    /* midiformat has no left inlet of its own: @1 .. @7 are "in1" .. "in7" */
    {"midiformat 3", "@1 60 100", "0:int 146; 0:int 60; 0:int 100"},
    {"midiformat", "@6 127; @6 64", "0:int 224; 0:int 126; 0:int 127; 0:int 224; 0:int 0; 0:int 64"},
    {"midiformat", "@1 60", ""},
    {"midiformat", "@7 2; @4 9; @1 7 1.9; @3 1 foo", "0:int 193; 0:int 9; 0:int 145; 0:int 7; 0:int 1; "
                                                     "0:int 177; 0:int 1; 0:int 0"},
    {"midiformat 18", "@5 300", "0:int 209; 0:int 300"},
    /* stripnote: right outlet first */
    {"stripnote", "60; @1 90; 60; 61.5; @1 0; 62", "1:int 90; 0:int 60; 0:int 61"},
};

TEST(MidiParseFormat, TableOfBytesAndValues) { boxtest::run_cases(kCases, std::size(kCases)); }

TEST(MidiParseFormat, ShapesAndInletInfo) {
  zek_kernel_init();
  static const boxtest::Shape kShapes[] = {
      {"midiparse", 1, 7}, {"midiformat", 7, 1}, {"stripnote", 2, 2}};
  ASSERT_NO_FATAL_FAILURE(boxtest::check_shapes(kShapes, std::size(kShapes)));
  boxtest::Box f("midiformat");
  for (long i = 0; i < 7; i++) {
    // The starting value 9 is neither answer, so a method that fails to write its result cannot
    // pass. Only the last inlet, the channel, is cold: it stores without sending.
    char cold = 9;
    object_method(f.x, gensym("inletinfo"), nullptr, i, &cold);
    EXPECT_EQ(cold, i == 6 ? 1 : 0) << i;
  }
  EXPECT_EQ(f.assist(1, 6), " Set MIDI Channel");
  boxtest::Box p("midiparse");
  EXPECT_EQ(p.assist(2, 5), "Pitch Bend");
}
