#include "platform/gtk/outside_drops.hpp"

namespace zarv::gtk {
namespace {

// The engine's own drop target on the web view, whose "accept" handler takes every drag.
struct EngineDropTarget {
  GtkDropTargetAsync* target = nullptr;
  gulong accept_handler = 0;
  GdkDragAction actions{};
  bool inert = false;

  // An inert target refuses a drag at its entry and so sees nothing more of it: the engine's
  // handler is blocked and, with no actions, the default handler refuses.
  void set_inert(bool value) {
    if (!accept_handler || value == inert) return;
    inert = value;
    if (inert) {
      g_signal_handler_block(target, accept_handler);
      gtk_drop_target_async_set_actions(target, GdkDragAction{});
    } else {
      gtk_drop_target_async_set_actions(target, actions);
      g_signal_handler_unblock(target, accept_handler);
    }
  }
};

GtkDropTargetAsync* find_engine_drop_target(GtkWidget* view) {
  GListModel* controllers = gtk_widget_observe_controllers(view);
  GtkDropTargetAsync* found = nullptr;
  for (guint i = 0, n = g_list_model_get_n_items(controllers); i < n && !found; ++i) {
    auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
    if (GTK_IS_DROP_TARGET_ASYNC(controller)) found = GTK_DROP_TARGET_ASYNC(controller);
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  return found;
}

// Runs at each drag's entry into the web view, before the engine's target sees it (a widget's
// controllers see drop crossings newest first). A drag started in this process has a GdkDrag.
gboolean on_accept(GtkDropTargetAsync*, GdkDrop* drop, gpointer data) {
  bool outside = gdk_drop_get_drag(drop) == nullptr;
  static_cast<EngineDropTarget*>(data)->set_inert(outside);
  return outside;
}

// Offers no action, so the drop status stays "refused" and the user sees the no-drop cursor.
GdkDragAction on_hover(GtkDropTargetAsync*, GdkDrop*, double, double, gpointer) {
  return GdkDragAction{};
}

// A source may drop anyway; the drop ends with no action, so a move never deletes the original.
gboolean on_drop(GtkDropTargetAsync*, GdkDrop* drop, double, double, gpointer) {
  gdk_drop_finish(drop, GdkDragAction{});
  return TRUE;
}

void delete_engine_drop_target(gpointer data, GClosure*) {
  delete static_cast<EngineDropTarget*>(data);
}

}  // namespace

void refuse_outside_drops(WebKitWebView* web_view) {
  GtkWidget* view = GTK_WIDGET(web_view);
  auto* engine = new EngineDropTarget;
  engine->target = find_engine_drop_target(view);
  if (engine->target) {
    // The engine connects the target's only "accept" handler, so its signal alone finds it
    // (g_signal_handlers_block_matched would also need its function or data to match).
    guint accept = g_signal_lookup("accept", GTK_TYPE_DROP_TARGET_ASYNC);
    engine->accept_handler = g_signal_handler_find(engine->target, G_SIGNAL_MATCH_ID, accept, 0,
                                                   nullptr, nullptr, nullptr);
    engine->actions = gtk_drop_target_async_get_actions(engine->target);
  }

  GtkDropTargetAsync* claim = gtk_drop_target_async_new(nullptr, GdkDragAction{});
  g_signal_connect_data(claim, "accept", G_CALLBACK(on_accept), engine, delete_engine_drop_target,
                        GConnectFlags{});
  g_signal_connect(claim, "drag-enter", G_CALLBACK(on_hover), nullptr);
  g_signal_connect(claim, "drag-motion", G_CALLBACK(on_hover), nullptr);
  g_signal_connect(claim, "drop", G_CALLBACK(on_drop), nullptr);
  gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(claim));
}

}  // namespace zarv::gtk
