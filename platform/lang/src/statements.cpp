/*
 * Runs the statement nodes that the header only declares. Each exec works on the Frame and returns
 * a Flow: normal means carry on, and other values pass upwards until a loop with the matching id,
 * or a caller, takes them. The loops here give each pass to run_body, which returns true to stop
 * and leaves in flow what to hand back. Host exceptions travel as thrown HostErrors instead, which
 * TryStmt catches. A counted value in a Slot carries a reference, which a successful assign takes
 * over.
 */
#include "statements.h"

#include "calls.h"
#include "wide_nodes.h"

namespace qvr::lang {

Flow BlockStmt::exec(Frame& f) {
  return run(f);
}

// Zero means not yet set, so the first mark to reach an error fixes its lines and later ones leave
// them alone.
void BlockStmt::mark(HostError& e, int line) {
  if (!e.line) e.line = line;
  if (!e.here) e.here = line;
}

// call_ is looked up through expr because e has been moved from by then; this needs expr to stay
// declared before call_.
EvalStmt::EvalStmt(ExprPtr e)
    : Stmt(e->at), expr(std::move(e)), call_(dynamic_cast<CallFunction*>(expr.get())) {}

Flow EvalStmt::exec(Frame& f) {
  // The result arrives in an untyped Slot, so its reference must be released by hand, using the
  // expression's type.
  if (call_) {
    Slot result{};
    call_->produce(f, result);
    slot_release(expr->type, result);
    return Flow::normal;
  }
  switch (expr->type->kind) {
    case Kind::error:
      break;
    case Kind::none: {
      Slot ignored{};
      expr->eval_into(f, ignored);
      break;
    }
    case Kind::integer:
    case Kind::boolean:
    case Kind::color:
    case Kind::enumeration:
      expr->integer(f);
      break;
    case Kind::sized:
    case Kind::currency:
      expr->wide(f);
      break;
    case Kind::single:
    case Kind::double_:
      expr->real(f);
      break;
    case Kind::string:
      expr->string(f);
      break;
    case Kind::object:
    case Kind::nil:
      expr->object(f);
      break;
    case Kind::array:
      expr->array(f);
      break;
  }
  return Flow::normal;
}

Flow AssignStmt::exec(Frame& f) {
  Slot v{};
  value->eval_into(f, v);
  // If assign throws, the reference in v still belongs to this statement and must be released
  // here.
  try {
    place->assign(f, v);
  } catch (...) {
    slot_release(value->type, v);
    throw;
  }
  return Flow::normal;
}

Flow ClearSlot::exec(Frame& f) {
  Slot empty{};
  place->assign(f, empty);
  return Flow::normal;
}

// For an end of `n - 1`, end_local is n's slot and end_offset is 0u - 1 = 0xFFFFFFFF; with n = 10
// the wrapped sum is 9. An end of any other shape leaves the fields alone, and end_value evaluates
// finish.
void ForIntLocal::shape_end() {
  if (auto* k = dynamic_cast<IntConst*>(finish.get())) {
    end_constant = true;
    end_offset = static_cast<uint32_t>(k->value);
  } else if (auto* local = dynamic_cast<IntLocal*>(finish.get())) {
    end_local = local->index;
  } else if (auto* plus = dynamic_cast<IntLocalConstant<OpAdd>*>(finish.get())) {
    end_local = plus->index;
    end_offset = static_cast<uint32_t>(plus->k);
  } else if (auto* minus = dynamic_cast<IntLocalConstant<OpSub>*>(finish.get())) {
    end_local = minus->index;
    end_offset = 0u - static_cast<uint32_t>(minus->k);
  }
}

Flow ForIntLocal::exec(Frame& f) {
  int32_t by = step ? step->integer(f) : 1;
  // Negated as unsigned, since negating the lowest Integer directly would be undefined.
  if (down) by = wrap(0u - static_cast<uint32_t>(by));
  Slot& v = f.slots[index];
  v.i = start->integer(f);
  Flow flow = Flow::normal;
  // The end value is read again on every pass, as the host does; a negative step counts down.
  // A step past the end of the Integer range ends the loop.
  int32_t next;
  if (by >= 0) {
    while (v.i <= end_value(f)) {
      // The body may change the variable, so the step is added to its current value. On overflow
      // the variable keeps its last value.
      if (run_body(f, flow) || __builtin_add_overflow(v.i, by, &next)) break;
      v.i = next;
    }
  } else {
    while (v.i >= end_value(f)) {
      if (run_body(f, flow) || __builtin_add_overflow(v.i, by, &next)) break;
      v.i = next;
    }
  }
  return flow;
}

Flow ForGeneric::exec_wide(Frame& f) {
  Flow flow = Flow::normal;
  const Type* t = variable->type;
  int64_t by = step ? step->wide(f) : 1;
  if (down) by = static_cast<int64_t>(0 - static_cast<uint64_t>(by));
  Slot s{};
  start->eval_into(f, s);
  variable->assign(f, s);
  for (;;) {
    int64_t v = variable->wide(f);
    int past = compare_wide(v, t->is_unsigned, finish->wide(f), t->is_unsigned);
    if (by >= 0 ? past > 0 : past < 0) break;
    if (run_body(f, flow)) break;
    Slot next{};
    // Read again, because the body may have assigned the variable.
    v = variable->wide(f);
    next.l =
        fit_width(static_cast<uint64_t>(v) + static_cast<uint64_t>(by), t->bits, t->is_unsigned);
    // A step past the end of the type's range ends the loop instead of wrapping around.
    int moved = compare_wide(next.l, t->is_unsigned, v, t->is_unsigned);
    // A UInt8 at 250 with step 10 would become 4, which is below 250, so the loop ends. A zero
    // step never moves and is exempt.
    if (by != 0 && (by > 0 ? moved <= 0 : moved >= 0)) break;
    variable->assign(f, next);
  }
  return flow;
}

Flow ForGeneric::exec(Frame& f) {
  if (variable->type->kind == Kind::sized) return exec_wide(f);
  Flow flow = Flow::normal;
  bool is_int = variable->type->kind == Kind::integer;
  double by = step ? step->real(f) : 1.0;
  if (down) by = -by;
  Slot s{};
  start->eval_into(f, s);
  variable->assign(f, s);
  for (;;) {
    double v = variable->real(f), end = finish->real(f);
    if (by >= 0 ? v > end : v < end) break;
    if (run_body(f, flow)) break;
    Slot next{};
    double n = variable->real(f) + by;
    if (is_int) {
      // Checked before the cast, because converting an out-of-range double to int32_t is
      // undefined.
      if (n > INT32_MAX || n < INT32_MIN) break;
      next.i = static_cast<int32_t>(n);
    } else if (variable->type->kind == Kind::single) {
      next.f = static_cast<float>(n);
    } else {
      next.d = n;
    }
    variable->assign(f, next);
  }
  return flow;
}

Flow ForEachStmt::exec(Frame& f) {
  Flow flow = Flow::normal;
  // Holding the array here keeps it alive even if the body assigns another array to the variable
  // it came from. The size is read on each pass, so items appended by the body are visited too.
  Arr a = array->array(f);
  if (!a) raise_nil_object("For Each over a Nil array");
  const Type* element = a.get()->element;
  for (size_t i = 0; i < a.get()->items.size(); ++i) {
    Slot item = a.get()->items[i];
    // The variable takes one reference and the array keeps its own.
    slot_retain(element, item);
    variable->assign(f, item);
    if (run_body(f, flow)) break;
  }
  return flow;
}

Flow WhileStmt::exec(Frame& f) {
  Flow flow = Flow::normal;
  for (;;) {
    // While (until false) stops on a false condition, Until on a true one. A Continue of this loop
    // still reaches the test at the end, since run_body returns false for it.
    if (condition && !test_at_end && (condition->integer(f) != 0) == until) break;
    if (run_body(f, flow)) break;
    if (condition && test_at_end && (condition->integer(f) != 0) == until) break;
  }
  return flow;
}

Flow ReturnStmt::exec(Frame& f) {
  if (value) {
    Slot v{};
    value->eval_into(f, v);
    // A result may already be there, when a Return in Finally follows one in the Try body. The new
    // value is evaluated before the old one is dropped.
    slot_release(value->type, f.result);
    f.result = v;
  }
  return Flow::ret;
}

Flow RaiseStmt::exec(Frame& f) {
  Obj e = value->object(f);
  if (!e) raise_nil_object("Raise was given Nil");
  throw HostError{std::move(e), at.line};
}

// The first Catch that matches wins, so their order matters. An error thrown by the Catch body
// leaves through here to exec's outer handler, which still runs Finally.
Flow TryStmt::handle(Frame& f, HostError& error, bool& handled) {
  handled = false;
  if (f.machine->quitting) return Flow::normal;  // Quit passes every Catch
  for (auto& c : catches) {
    if (c.cls && !object_isa(error.exception.get(), c.cls)) continue;
    handled = true;
    f.machine->overflowing = false;
    if (c.variable) {
      Slot s{};
      // The variable gets a reference of its own, while error keeps the one it holds.
      s.p = Obj(error.exception).release();
      c.variable->assign(f, s);
    }
    return c.body->exec(f);
  }
  handled = false;
  return Flow::normal;
}

Flow TryStmt::exec(Frame& f) {
  Flow flow = Flow::normal;
  try {
    try {
      flow = body->exec(f);
    } catch (HostError& e) {
      bool handled = false;
      // The handler works on a copy, so the rethrow below passes on the original error.
      HostError caught = e;
      flow = handle(f, caught, handled);
      if (!handled) throw;
    }
  } catch (...) {
    if (finally) {
      Flow after = finally->exec(f);
      if (after != Flow::normal) return after;  // Return inside Finally drops the exception
    }
    throw;
  }
  // Also reached when the body ended in Return, Exit or Continue; that flow is given back unless
  // Finally ends in one of its own.
  if (finally) {
    Flow after = finally->exec(f);
    if (after != Flow::normal) return after;
  }
  return flow;
}

}  // namespace qvr::lang
