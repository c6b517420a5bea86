import { forwardRef, type InputHTMLAttributes } from "react";
import { cx } from "./cx";

export interface InputTextProps extends InputHTMLAttributes<HTMLInputElement> {
  variant?: "big" | "small";
}

export const InputText = forwardRef<HTMLInputElement, InputTextProps>(function InputText(
  { variant = "small", className, disabled, type = "text", ...props },
  ref,
) {
  return (
    <input
      ref={ref}
      type={type}
      disabled={disabled}
      className={cx(
        "rounded-[0.5rem] border border-cape-200 bg-white text-[1.125rem] text-cape-900 outline-none placeholder:text-cape-400 transition",
        variant === "big" ? "p-[1rem]" : "px-[1rem] py-[0.5rem]",
        disabled
          ? "cursor-not-allowed bg-cape-50 text-cape-700"
          : "focus:border-chill focus:ring-2 focus:ring-chill/50 active:border-chill active:ring-2 active:ring-chill/50",
        className,
      )}
      {...props}
    />
  );
});
