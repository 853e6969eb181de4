// Declarations of the scene types, so headers can name them without
// pulling in their definitions.
#pragma once

namespace kwo::platform {

class Object;
class ObjectDB;
class RefBase;
template <class T> class Ref;
class RefVisitor;
class Component;
template <class T> class MessageTable;
class GameObject;
class Transform;
class Scene;
class Application;
class BoxCollider;
class InputState;
struct RaycastHit;

} // namespace kwo::platform
