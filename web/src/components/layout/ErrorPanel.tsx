import { useRouter, type ErrorComponentProps } from "@tanstack/react-router";
import { useCallback, useEffect, type ReactNode } from "react";
import { WarningIcon } from "@/assets/icons";
import { Button } from "@/components/common/Button";
import { Icon } from "@/components/common/Icon";

export function ErrorPanel({ message, children }: { message: string; children?: ReactNode }) {
  return (
    <div
      role="alert"
      className="flex w-full flex-col items-start rounded-[1rem] border-2 border-cinnabar/20 bg-white p-[2rem]"
    >
      <div className="flex items-center gap-[0.75rem]">
        <Icon as={WarningIcon} pathclassname="fill-cinnabar" className="size-[2rem]" />
        <h2 className="text-[1.5rem] font-bold text-cape-900">Something went wrong!</h2>
      </div>
      <p className="mt-[0.75rem] text-[1.125rem] break-words whitespace-pre-wrap text-cinnabar">{message}</p>
      {children}
    </div>
  );
}

const editable = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName));

/**
 * The way out of a page that failed: to `backTo` (the page the teacher opens it from), else one
 * step back in the app's history, else the dashboard. Alt+Left and Backspace take it too.
 */
function useWayBack(backTo?: string) {
  const router = useRouter();
  const back = useCallback(() => {
    if (backTo) void router.navigate({ to: backTo, replace: true });
    else if (router.history.canGoBack()) router.history.back();
    else void router.navigate({ to: "/dashboard", replace: true });
  }, [router, backTo]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const wanted =
        (event.altKey && event.key === "ArrowLeft") || (event.key === "Backspace" && !editable(event.target));
      if (!wanted) return;
      event.preventDefault();
      back();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [back]);
  return back;
}

export interface RouteErrorProps extends ErrorComponentProps {
  /** Where "Kembali" leads; none: back in history, or the dashboard. */
  backTo?: string;
}

/** The error screen of a route whose loader or screen failed; the layouts around it stay. */
export function RouteError({ error, backTo }: RouteErrorProps) {
  const message = error instanceof Error ? error.message : String(error);
  const back = useWayBack(backTo);
  const router = useRouter();
  return (
    <div className="p-[2rem]">
      <ErrorPanel message={message}>
        <p className="mt-[0.75rem] text-cape-600">Halaman ini tidak dapat ditampilkan.</p>
        <div className="mt-[1.5rem] flex gap-[1rem]">
          <Button size="small" onClick={back}>
            Kembali
          </Button>
          <Button
            size="small"
            variant="ternary"
            onClick={() => void router.navigate({ to: "/dashboard", replace: true })}
          >
            Ke Dashboard
          </Button>
        </div>
      </ErrorPanel>
    </div>
  );
}
