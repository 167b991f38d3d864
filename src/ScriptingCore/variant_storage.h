#ifndef SCRIPTINGCORE_VARIANT_STORAGE_H_
#define SCRIPTINGCORE_VARIANT_STORAGE_H_

// The storage behind FB::variant: one value of any copyable type. Values
// that fit (numbers, strings, shared pointers, lists) live inside the
// storage itself, so that the values a page's call carries in and out
// cost no allocation of their own; larger ones live on the heap.
//
// A held type is known by a table of the type's operations, one per type
// and library. Testing for a type compares tables first; the types numbered
// by type_number (the ones calls carry most) are then told apart by their
// numbers, and any other by its type record, whose comparison may have to
// compare names when the record comes from another library.

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace FB {
namespace variant_detail {

// A number for each of the commonest held types (FB::variant numbers its
// own); 0 for every other type.
template <class T>
struct type_number : std::integral_constant<int, 0> {};

template <class T, class = void>
struct has_less : std::false_type {};
template <class T>
struct has_less<T, decltype(void(std::declval<const T&>() < std::declval<const T&>()))>
    : std::true_type {};

class value_storage {
 public:
  // Room for a std::string or two shared pointers.
  static constexpr std::size_t kInlineSize = sizeof(std::string) > 4 * sizeof(void*)
                                                 ? sizeof(std::string)
                                                 : 4 * sizeof(void*);
  static constexpr std::size_t kInlineAlign = alignof(double) > alignof(void*) ? alignof(double)
                                                                               : alignof(void*);

  // Moving an inline value must not throw, or a move of the storage could.
  template <class T>
  static constexpr bool fits_inline =
      (sizeof(T) <= kInlineSize) &&
      (alignof(T) <= kInlineAlign) && std::is_nothrow_move_constructible<T>::value;

  value_storage() noexcept {}
  value_storage(const value_storage& other) {
    if (other.ops_) {
      other.ops_->copy(other, *this);
      ops_ = other.ops_;
    }
  }
  value_storage(value_storage&& other) noexcept { take(other); }
  value_storage& operator=(const value_storage& other) {
    if (this != &other) {
      value_storage copy(other);
      clear();
      take(copy);
    }
    return *this;
  }
  value_storage& operator=(value_storage&& other) noexcept {
    if (this != &other) {
      clear();
      take(other);
    }
    return *this;
  }
  ~value_storage() { clear(); }

  // Holds a T made from `value`, which may be part of the value held now.
  template <class T, class Arg>
  void emplace(Arg&& value) {
    if (!ops_) return construct<T>(std::forward<Arg>(value));
    value_storage fresh;
    fresh.construct<T>(std::forward<Arg>(value));
    clear();
    take(fresh);
  }

  bool empty() const noexcept { return ops_ == nullptr; }
  const std::type_info& type() const noexcept { return ops_ ? *ops_->type : typeid(void); }

  template <class T>
  bool holds() const noexcept {
    if (!ops_) return false;
    if (ops_ == &table_of<T>) return true;
    constexpr int number = type_number<T>::value;
    if (number != 0 && ops_->number != 0) return number == ops_->number;
    return *ops_->type == typeid(T);
  }

  // The held value when it is a T, else null.
  template <class T>
  const T* get() const noexcept {
    return holds<T>() ? handler<T>::get(*this) : nullptr;
  }

  bool same_type(const value_storage& other) const noexcept {
    if (ops_ == other.ops_) return true;
    if (!ops_ || !other.ops_) return false;
    if (ops_->number != 0 && other.ops_->number != 0) return ops_->number == other.ops_->number;
    return *ops_->type == *other.ops_->type;
  }

  // The order of two values of the same type; values of a type without an
  // ordering are all equivalent.
  bool less(const value_storage& other) const {
    return ops_ && ops_->less(address(), other.address());
  }

 private:
  struct ops_table {
    const std::type_info* type;
    int number;
    bool stored_inline;
    void (*copy)(const value_storage& from, value_storage& to);
    // Moves the value of `from` into the empty `to`; `from` is left empty.
    void (*move)(value_storage& from, value_storage& to) noexcept;
    void (*destroy)(value_storage& storage) noexcept;
    bool (*less)(const void* a, const void* b);
  };

  template <class T>
  static bool less_than(const void* a, const void* b) {
    if constexpr (has_less<T>::value) {
      return *static_cast<const T*>(a) < *static_cast<const T*>(b);
    } else {
      return false;
    }
  }

  template <class T, bool Inline = fits_inline<T>>
  struct handler {
    static T* get(const value_storage& s) {
      return std::launder(reinterpret_cast<T*>(const_cast<unsigned char*>(s.bytes_)));
    }
    template <class Arg>
    static void construct(value_storage& s, Arg&& value) {
      ::new (static_cast<void*>(s.bytes_)) T(std::forward<Arg>(value));
    }
    static void copy(const value_storage& from, value_storage& to) { construct(to, *get(from)); }
    static void move(value_storage& from, value_storage& to) noexcept {
      construct(to, std::move(*get(from)));
      get(from)->~T();
    }
    static void destroy(value_storage& s) noexcept { get(s)->~T(); }
  };

  template <class T>
  struct handler<T, false> {
    static T* get(const value_storage& s) { return static_cast<T*>(s.heap_); }
    template <class Arg>
    static void construct(value_storage& s, Arg&& value) {
      s.heap_ = new T(std::forward<Arg>(value));
    }
    static void copy(const value_storage& from, value_storage& to) { construct(to, *get(from)); }
    static void move(value_storage& from, value_storage& to) noexcept {
      to.heap_ = from.heap_;
      from.heap_ = nullptr;
    }
    static void destroy(value_storage& s) noexcept { delete get(s); }
  };

  // The operations of T, one table per type (and library).
  template <class T>
  static const ops_table table_of;

  template <class T, class Arg>
  void construct(Arg&& value) {
    handler<T>::construct(*this, std::forward<Arg>(value));
    ops_ = &table_of<T>;
  }

  // Moves the other's value into this empty storage.
  void take(value_storage& other) noexcept {
    if (other.ops_) {
      other.ops_->move(other, *this);
      ops_ = other.ops_;
      other.ops_ = nullptr;
    }
  }

  void clear() noexcept {
    if (ops_) {
      ops_->destroy(*this);
      ops_ = nullptr;
    }
  }

  const void* address() const noexcept { return ops_->stored_inline ? bytes_ : heap_; }

  union {
    alignas(kInlineAlign) unsigned char bytes_[kInlineSize];
    void* heap_;
  };
  const ops_table* ops_ = nullptr;
};

template <class T>
const value_storage::ops_table value_storage::table_of = {&typeid(T),
                                                          type_number<T>::value,
                                                          fits_inline<T>,
                                                          &handler<T>::copy,
                                                          &handler<T>::move,
                                                          &handler<T>::destroy,
                                                          &value_storage::less_than<T>};

}  // namespace variant_detail
}  // namespace FB

#endif  // SCRIPTINGCORE_VARIANT_STORAGE_H_
