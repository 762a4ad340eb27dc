#pragma once

#include <tuple>

namespace peelora {

// One field of a record as the record serializer sees it: its JSON key and the member it fills.
// A record is serialisable when it has `static constexpr auto fields()` returning a tuple of these,
// in the record's field order (which is also the order of the keys in its JSON text).
template <class Owner, class Member>
struct RecordField {
  const char* key;
  Member Owner::*member;
};

template <class T>
concept SerializableRecord = requires { T::fields(); };

}  // namespace peelora
