#pragma once
// Base of objects that live in intrusive doubly linked lists: it supplies the
// previous and next links. The owner of a list decides how nodes are linked
// (usually between a head and a tail sentinel) and guards it.

namespace Zant::Core {

template <class T>
class CList {
public:
    T* mPrev = nullptr;
    T* mNext = nullptr;
};

}  // namespace Zant::Core
