// The one place that makes a page store (zustand): a feature store holds state and is changed by
// its action object; a screen store may bring its own handlers through a creator with set and get.
import { create, type StateCreator, type StoreApi, type UseBoundStore } from "zustand";

export type AppStore<S> = UseBoundStore<StoreApi<S>>;

export function createStore<S extends object>(init: S | StateCreator<S, [], []>): AppStore<S> {
  return create<S>()(typeof init === "function" ? (init as StateCreator<S, [], []>) : () => init);
}
