// CGFunctionQVR: a Quartz function whose values host code computes in the instance's Evaluate
// event. The Quartz function's info is the instance, without a reference of its own: the
// instance owns the function, and a reference from the function back would keep both alive for
// ever. Quartz evaluates the function only inside drawing calls on a shading made from it, and
// every shading object holds a reference on the function object it was made from (see
// shading_object.cpp), so the event always has a live instance to be raised on.
#include "host/host.h"
#include "path/path.h"

typedef void (*EvaluateHandler)(REALobject instance, REALmemoryBlock input, REALmemoryBlock output);

// Quartz asks for the values at `in`; host code writes them into `out`. The blocks are made
// over Quartz's own arrays, so nothing is copied either way. The handler is looked up anew for
// every evaluation: host code may add or remove one between drawings.
static void EvaluateFunction(void* info, const CGFloat* in, CGFloat* out) {
  REALobject instance = (REALobject)info;
  EvaluateHandler handler =
      (EvaluateHandler)HostGetEventInstance(instance, &gCGFunctionQVREvents[kEvaluateEvent]);
  if (!handler) return;
  REALmemoryBlock input = HostPtrToMemoryBlock((void*)in);
  REALmemoryBlock output = HostPtrToMemoryBlock(out);
  handler(instance, input, output);
  if (input) HostUnlockObject((REALobject)input);
  if (output) HostUnlockObject((REALobject)output);
}

// The info holds no reference, so there is nothing to give back when Quartz frees the function.
static const CGFunctionCallbacks sCallbacks = {0, EvaluateFunction, NULL};

// Quartz reads 2 x dimension floats from an interval block. A block whose size the host knows
// must hold them all; one of unknown size is taken as it is.
static bool HoldsIntervals(REALmemoryBlock block, long dimension) {
  long size = HostMemoryBlockGetSize(block);
  if (size < 0) return true;
  uint64_t needed = 2 * (uint64_t)(uint32_t)dimension * sizeof(CGFloat);
  return needed <= (uint64_t)size;
}

void FunctionCreate(REALobject instance, long domainDimension, REALmemoryBlock domain,
                    long rangeDimension, REALmemoryBlock range) {
  ReleaseHandleRecord* record = FunctionRecordOf(instance);
  if (HostBoolean(record->release) && record->handle)
    CGFunctionRelease((CGFunctionRef)record->handle);
  record->handle = NULL;

  if (!HoldsIntervals(domain, domainDimension) || !HoldsIntervals(range, rangeDimension)) return;
  const CGFloat* domainValues = (const CGFloat*)HostMemoryBlockGetPtr(domain);
  const CGFloat* rangeValues = (const CGFloat*)HostMemoryBlockGetPtr(range);
  CGFunctionRef function = CGFunctionCreate(instance, (size_t)domainDimension, domainValues,
                                            (size_t)rangeDimension, rangeValues, &sCallbacks);
  if (!function) return;
  record->handle = (void*)function;
  record->release = 1;
}

void FunctionDestructor(REALobject instance) {
  ReleaseHandleRecord* record = FunctionRecordOf(instance);
  if (HostBoolean(record->release) && record->handle)
    CGFunctionRelease((CGFunctionRef)record->handle);
  record->handle = NULL;
}
