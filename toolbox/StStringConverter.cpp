// The two instances of StStringConverter that the application uses.
#include "toolbox/StStringConverter.h"

namespace ovak {

template class StStringConverter<char>;
template class StStringConverter<unsigned short>;

}  // namespace ovak
