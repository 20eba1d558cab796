/*
 * Registers TDataSetUpdateObject with the class system as a TComponent descendant and defines its
 * owner-taking constructor.
 */
#include "platform/db/UpdateObject.h"

namespace db {

GW_IMPLEMENT_CLASS(TDataSetUpdateObject, classes::TComponent) {}

TDataSetUpdateObject::TDataSetUpdateObject(classes::TComponent* owner) : TComponent(owner) {}

TDataSetUpdateObject::~TDataSetUpdateObject() = default;

}  // namespace db
