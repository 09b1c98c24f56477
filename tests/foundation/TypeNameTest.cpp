/*
 * Checks that bareTypeName strips the enclosing namespaces and classes from a type's name, while
 * template arguments keep their full names.
 */
#include "foundation/TypeName.h"

#include <gtest/gtest.h>

#include <map>

namespace outer::inner {
struct Plain {};
struct Holder {
    struct Nested {};
};
template <class T>
struct Box {};
}  // namespace outer::inner

namespace {
struct Hidden {};
}  // namespace

struct Base {
    // A virtual function makes the class polymorphic; without one, typeid on a Base reference
    // would give Base instead of the object's own type.
    virtual ~Base() = default;
};
struct Derived : Base {};

TEST(TypeNameTest, GivesTheNameAClassIsDeclaredWith) {
    using namespace outer::inner;
    const Derived derived;
    const Base& asBase = derived;
    const std::pair<const std::type_info*, const char*> cases[] = {
        {&typeid(Plain), "Plain"},
        {&typeid(Holder::Nested), "Nested"},
        {&typeid(Hidden), "Hidden"},
        {&typeid(asBase), "Derived"},  // the dynamic type
        {&typeid(Box<std::map<int, Plain>>),
         "Box<std::map<int, outer::inner::Plain, std::less<int>, "
         "std::allocator<std::pair<int const, outer::inner::Plain> > > >"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(Foundation::bareTypeName(*type), name);
}
