import type { ErrorComponentProps } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { WarningIcon } from "@/assets/icons";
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

/** The error screen of a route whose loader or screen failed; the layouts around it stay. */
export function RouteError({ error }: ErrorComponentProps) {
  const message = error instanceof Error ? error.message : String(error);
  return (
    <div className="p-[2rem]">
      <ErrorPanel message={message} />
    </div>
  );
}
