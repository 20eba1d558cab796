#pragma once
// The object a data set hands its cached updates to, to apply them to the database. The
// layer's data sets are read-only and keep no cached updates, so none is ever handed one: the
// class is what a data set's UpdateObject property refers to, for library users who derive
// their own.

#include "platform/classes/Component.h"

namespace db {

class TDataSetUpdateObject : public classes::TComponent {
    GW_CLASS(TDataSetUpdateObject)

public:
    explicit TDataSetUpdateObject(classes::TComponent* owner);
    ~TDataSetUpdateObject() override;
};

}  // namespace db
