# The stereo gain fader bundle: the shared kyvo box code is compiled in.
zek_add_plugin(kyvo.gain~ SIGNAL SOURCES plugins/kyvo.gain~/kyvogain.cpp plugins/kyvo.gain~/kyvogain_dsp.cpp
               plugins/kyvo.gain~/kyvogain_paint.cpp
               plugins/kyvo.gain~/kyvoutils.cpp plugins/kyvo.gain~/kyvoutils_paint.cpp
               plugins/common/commonsyms.cpp plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
# built with the program, which opens documents naming it
add_dependencies(zekruntime kyvo_gain_)
