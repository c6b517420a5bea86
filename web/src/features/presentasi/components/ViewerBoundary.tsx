import { Component, type ErrorInfo, type ReactNode } from "react";

interface Props {
  children: ReactNode;
  /** What stands in the viewer's place once something in it has failed. */
  fallback: (error: unknown) => ReactNode;
  /** The file shown: another file is tried afresh (the viewer itself stays, with its state). */
  resetKey: unknown;
}

interface State {
  failed: { error: unknown } | null;
  resetKey: unknown;
}

/**
 * Keeps a failure inside one viewer (a document the viewer's library cannot take, a page that
 * throws while it is drawn) to that viewer: the rest of the page, its player included, goes on.
 */
export class ViewerBoundary extends Component<Props, State> {
  override state: State = { failed: null, resetKey: this.props.resetKey };

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey === state.resetKey ? null : { failed: null, resetKey: props.resetKey };
  }

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { failed: { error } };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("file viewer failed", error, info.componentStack);
  }

  override render() {
    return this.state.failed ? this.props.fallback(this.state.failed.error) : this.props.children;
  }
}
