#pragma once
// What the player bots share: finding a button and pressing it as a finger would, through
// Input::tap at the button's centre, only when the widget under that point is the button
// (a popup over it blocks the press, as it would block a finger).
#include <functional>
#include <string>

#include <glm/vec2.hpp>

namespace fc {

class Button;
class Engine;
class SceneObject;

/// The first Button below `root` (itself included, active ones only) whose click calls
/// `call`; with `call` null, the first interactable one. Null when there is none.
Button* findButton(SceneObject& root, const char* call);

/// True if one of the button's click actions calls `call`.
bool buttonCalls(const Button& button, const char* call);

/// The screen point a finger presses the button at (the centre of its rectangle).
glm::vec2 pressPoint(const Button& button);

/// True if a press at the button's centre lands on it: the button is active and
/// interactable, its centre is on the screen, and the widget hit there is the button or a
/// part of it.
bool reachable(Engine& engine, const Button& button);

/// Taps the button's centre if it is reachable; true if tapped.
bool pressButton(Engine& engine, Button& button);

/// Writes one line of a bot's play log, stamped with the game time, to `output` (stdout,
/// flushed, when it is empty).
void sayStamped(const Engine& engine, const std::function<void(const std::string&)>& output, const std::string& line);

}  // namespace fc
