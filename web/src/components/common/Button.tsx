import type { ButtonHTMLAttributes } from "react";
import { cx } from "./cx";

export type ButtonVariant = "primary" | "secondary" | "ternary" | "danger";
export type ButtonSize = "big" | "small" | "no-space";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  dimmed?: boolean;
}

const colours: Record<ButtonVariant, { normal: string; dimmed: string }> = {
  primary: { normal: "bg-chill text-white hover:bg-chill/90", dimmed: "bg-chill/10 text-chill hover:bg-chill/15" },
  secondary: { normal: "bg-bondi text-white hover:bg-bondi/90", dimmed: "bg-bondi/10 text-bondi hover:bg-bondi/15" },
  ternary: { normal: "bg-feel text-white hover:bg-feel/90", dimmed: "bg-feel/10 text-feel hover:bg-feel/15" },
  danger: {
    normal: "bg-cinnabar text-white hover:bg-cinnabar/90",
    dimmed: "bg-cinnabar/10 text-cinnabar hover:bg-cinnabar/15",
  },
};

const sizes: Record<ButtonSize, string> = {
  big: "px-[1.5rem] py-[1rem] rounded-[0.5rem]",
  small: "px-[1rem] py-[0.5rem] rounded-[0.5rem]",
  "no-space": "p-0 rounded-none",
};

export function Button({
  variant = "primary",
  size = "big",
  dimmed = false,
  disabled = false,
  className,
  type = "button",
  ...props
}: ButtonProps) {
  const colour = disabled
    ? dimmed
      ? "bg-disabled/10 text-disabled"
      : "bg-disabled text-white"
    : colours[variant][dimmed ? "dimmed" : "normal"];
  return (
    <button
      type={type}
      disabled={disabled}
      className={cx(
        "inline-flex items-center justify-center gap-[0.5rem] font-semibold text-[1.125rem] leading-tight transition duration-100 select-none",
        "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-chill/60",
        sizes[size],
        colour,
        disabled ? "cursor-not-allowed" : "cursor-pointer active:scale-95",
        className,
      )}
      {...props}
    />
  );
}
