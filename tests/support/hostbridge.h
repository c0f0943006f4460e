/* A host sequencer's bridge for tests: a plug interface with a parameter
   buffer of fixed capacity and an audio buffer with a settable time
   stamp, a plug device that logs what it is told and answers the
   automation and device state, remote-control objects ("kyvo.remote~")
   and a driver that stores them in a patcher before its hub exists. */
#ifndef ZEK_TESTS_SUPPORT_HOSTBRIDGE_H
#define ZEK_TESTS_SUPPORT_HOSTBRIDGE_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zek/zek.h"

struct HbParamBuffer {
  t_object ob;
  long capacity;
  std::vector<std::array<uint8_t, 32>> *records;
};

struct HbAudioBuffer {
  t_object ob;
  double stamp;
};

struct HbInterface {
  t_object ob;
  HbParamBuffer *buffer;
  HbAudioBuffer *audio;
};

struct HbDevice {
  t_object ob;
  std::vector<std::string> *log; /* "begingesture", "focus 2", "getparameterstate 0" ... */
  t_atom_long parameter_state;    /* the answer to "getparameterstate" */
  bool state_is_long;             /* false: answered with a symbol */
  t_atom_long device_state;
  long learning_mode;
  long menu_items; /* how many items "contextmenu_items" fills */
  t_object *free_on_state; /* freed while the first "getparameterstate" is answered */
};

struct HbRemote {
  t_object ob;
  t_atom_long lastindex;
  long index;   /* the last "index" */
  long relinks; /* how many "relink" */
};

struct HostBridge {
  HbInterface *interface = nullptr;
  HbDevice *device = nullptr;
  HbParamBuffer *buffer = nullptr;
  HbAudioBuffer *audio = nullptr;
};

/* Stores the plug interface and device in the patcher's extension table;
   with device false only the interface.  capacity: records the buffer takes. */
HostBridge hostbridge_install(t_object *patcher, long capacity, bool device = true);
/* Frees what hostbridge_install made (after the patcher). */
void hostbridge_free(HostBridge &b);
/* A remote object whose "#P" is in_patcher, in top's "_remote_hash". */
HbRemote *hostbridge_remote(t_object *top, t_object *in_patcher, t_atom_long lastindex);
/* Takes it out of the table and frees it. */
void hostbridge_remote_free(t_object *top, HbRemote *r);

#endif
