// The list box bag keys.
#include "listbox/GridBagKeys.h"

namespace GridBagKeys {

#define OVAK_GRID_DEFINE_TYPED(n, T, V, d) const ovak::StBagKeyWithDefault<T, V> n(#n, T(d));
#define OVAK_GRID_DEFINE_PLAIN(n) const ovak::StPackedDictionaryKey n(#n);
OVAK_GRID_TYPED_KEYS(OVAK_GRID_DEFINE_TYPED)
OVAK_GRID_PLAIN_KEYS(OVAK_GRID_DEFINE_PLAIN)
#undef OVAK_GRID_DEFINE_TYPED
#undef OVAK_GRID_DEFINE_PLAIN

}  // namespace GridBagKeys
