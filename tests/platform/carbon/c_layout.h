/* What c_headers.c, compiled as C, reports about the records. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct CLayout {
  size_t fsref_size;
  size_t fsspec_size;
  size_t fsspec_name_offset;
  size_t hfs_name_size;
  long constant_length;
  size_t transition_options_size;
  size_t transition_options_window_offset;
  size_t tracking_id_size;
};

struct CLayout qvr_c_layout(void);

#ifdef __cplusplus
}
#endif
